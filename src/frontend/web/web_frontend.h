#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emulation/screen_state.h"
#include "platform/line_input.h"
#include "platform/screen_events.h"

namespace kelvanto {

// Shows the emulated screen on the page's canvas and reads the console's lines from its
// keyboard. The core keeps its blocking calls: a console read waits for the page's key
// events, and the spinner's steps return to the browser every few hundredths of a
// second, so that the page paints, the spinner turns and the page stays usable during
// long passes.
class WebFrontend final : public LineInput, public ScreenEvents {
 public:
  explicit WebFrontend(const ScreenState& screen) : screen_(screen) {}

  std::optional<TypedLine> read_line(ConsoleEcho& echo) override;
  void video_mode_set(int mode) override;
  void progress_step() override;

  // Draws the screen on the canvas when it changed since the last time, or when forced.
  void present(bool forced);

  // The page's check box for the syntax file may change until the document is given:
  // the name is taken from the page after every answer, so that the run has what the
  // page said when the file dialog's answers were given.
  void follow_syntax_name(std::string& syntax_name) { syntax_name_ = &syntax_name; }

 private:
  std::optional<TypedLine> read_page_line(ConsoleEcho& echo);
  bool cursor_shown() const;
  TypedLine answer_from_page(ConsoleEcho& echo, std::string& typed);

  const ScreenState& screen_;
  std::string* syntax_name_ = nullptr;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t presented_generation_ = 0;
  bool presented_cursor_ = false;
  bool presented_once_ = false;
  // The page said the input has ended (Ctrl+D): every later read ends at once, as a
  // pipe's reads do after its end.
  bool input_ended_ = false;
  int reads_ = 0;
  int steps_since_check_ = 0;
  double next_yield_ms_ = 0;
  double blink_epoch_ms_ = 0;
};

}  // namespace kelvanto
