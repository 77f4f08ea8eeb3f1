#include "frontend/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "frontend/web/page_bridge.h"
#include "frontend/web/web_picture.h"
#include "platform/video_device.h"

namespace kelvanto {
namespace {

// The same blink as the window's cursor.
constexpr double blink_half_period_ms = 250;
// A long pass gives the browser a turn this often: often enough for the spinner to
// turn smoothly, seldom enough to cost little.
constexpr double yield_interval_ms = 30;
// Not a multiple of the spinner's four steps per shape: the shape shown at the turns
// for the browser then differs from turn to turn, so that the spinner is seen turning.
constexpr int steps_per_clock_check = 61;
constexpr int answer_capacity = 4096;

}  // namespace

bool WebFrontend::cursor_shown() const {
  if (screen_.mode == GRAPHICS_MODE) return false;  // the graphics mode has no cursor
  const double since = emscripten_get_now() - blink_epoch_ms_;
  return static_cast<long long>(since / blink_half_period_ms) % 2 == 0;
}

void WebFrontend::present(bool forced) {
  const bool cursor = cursor_shown();
  if (!forced && presented_once_ && screen_.generation == presented_generation_ &&
      cursor == presented_cursor_)
    return;
  render_rgba(screen_, cursor, rgba_);
  page_show_picture(rgba_.data());
  presented_generation_ = screen_.generation;
  presented_cursor_ = cursor;
  presented_once_ = true;
}

// A chosen or dropped file answers the question: what was typed so far is wiped, and
// the name shows as if typed.
TypedLine WebFrontend::answer_from_page(ConsoleEcho& echo, std::string& typed) {
  std::string answer(answer_capacity, '\0');
  page_answer_text(answer.data(), answer_capacity);
  answer.resize(answer.find('\0'));
  for (std::size_t i = 0; i < typed.size(); ++i) echo.echo_backspace();
  for (char ch : answer) echo.echo_char(ch);
  return TypedLine{std::move(answer), true};
}

std::optional<TypedLine> WebFrontend::read_line(ConsoleEcho& echo) {
  std::optional<TypedLine> line = read_page_line(echo);
  if (syntax_name_) {
    std::string name(answer_capacity, '\0');
    page_syntax_name(name.data(), answer_capacity);
    name.resize(name.find('\0'));
    *syntax_name_ = std::move(name);
  }
  return line;
}

std::optional<TypedLine> WebFrontend::read_page_line(ConsoleEcho& echo) {
  ++reads_;
  if (input_ended_) {
    page_reading(reads_, 0);
    return std::nullopt;
  }
  blink_epoch_ms_ = emscripten_get_now();  // the cursor shows at once where the answer goes
  page_reading(reads_, 1);
  std::string line;
  for (;;) {
    present(false);
    const double since = emscripten_get_now() - blink_epoch_ms_;
    const double to_blink =
        blink_half_period_ms -
        (since - static_cast<long long>(since / blink_half_period_ms) * blink_half_period_ms);
    const int event = page_next_event(static_cast<int>(to_blink) + 1);
    if (event == PAGE_TIMEOUT) continue;
    if (event >= 0) {
      const char ch = static_cast<char>(event);
      line += ch;
      echo.echo_char(ch);
      continue;
    }
    if (event == PAGE_BACKSPACE) {
      if (!line.empty()) {
        line.pop_back();
        echo.echo_backspace();
      }
      continue;
    }
    page_reading(reads_, 0);
    next_yield_ms_ = emscripten_get_now() + yield_interval_ms;
    if (event == PAGE_ANSWER) return answer_from_page(echo, line);
    if (event == PAGE_INPUT_ENDED) {
      // What was typed before the end is the last line, as at the end of a pipe.
      input_ended_ = true;
      if (line.empty()) return std::nullopt;
    }
    return TypedLine{std::move(line), true};
  }
}

void WebFrontend::video_mode_set(int) { present(false); }

void WebFrontend::progress_step() {
  if (++steps_since_check_ < steps_per_clock_check) return;
  steps_since_check_ = 0;
  const double now = emscripten_get_now();
  if (now < next_yield_ms_) return;
  present(false);
  page_yield();
  next_yield_ms_ = emscripten_get_now() + yield_interval_ms;
}

}  // namespace kelvanto
