#pragma once

#include <optional>
#include <string>

namespace kelvanto {

// Where a frontend echoes a line while it is being typed.
struct ConsoleEcho {
  virtual ~ConsoleEcho() = default;
  virtual void echo_char(char ch) = 0;
  virtual void echo_backspace() = 0;
};

struct TypedLine {
  std::string text;
  // The frontend echoed the line itself while it was typed.
  bool echoed = false;
};

// The keyboard as the console reads it: one line up to Enter.
struct LineInput {
  virtual ~LineInput() = default;
  // Nothing when the input has ended.
  virtual std::optional<TypedLine> read_line(ConsoleEcho& echo) = 0;
};

}  // namespace kelvanto
