#pragma once

#include <string>
#include <string_view>

#include "ui/ui.h"

namespace kelvanto {

// Writes one console line (its first character is the carriage-control character).
void write_line(Ui& ui, std::string_view text);
// Writes without ending the line: the cursor stays behind the text.
void write_open(Ui& ui, std::string_view text);

// Reads an answer to a question. Input that has ended is fatal ("input ended"): a
// question asked again on a closed input would never end.
std::string read_answer(Ui& ui);

// Waits for Enter; what is typed is ignored. Input that has ended counts as Enter.
void wait_for_enter(Ui& ui);

// Yes/no answers: only the first character counts, "Y" or "y" is yes.
bool is_yes(std::string_view answer);

}  // namespace kelvanto
