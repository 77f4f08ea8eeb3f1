#pragma once

#include <string>
#include <string_view>

namespace kelvanto {

// text with every control character and every byte above 127 shown as a visible
// placeholder (^[ for ESC, ^? for DEL, M- before a byte with the high bit), so that
// document text never reaches a terminal as a raw escape sequence.
std::string visible_text(std::string_view text);

}  // namespace kelvanto
