#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvanto {

// Line console. Output follows the carriage-control convention: the first character of
// every line written is a control character that is not shown. A write that ends its
// line leaves the line break pending until the next output or input begins.
struct Console {
  virtual ~Console() = default;
  virtual void write(std::string_view text, bool ends_line) = 0;
  // One typed line up to Enter, without the line end; nothing when the input has ended.
  virtual std::optional<std::string> read_line() = 0;
};

}  // namespace kelvanto
