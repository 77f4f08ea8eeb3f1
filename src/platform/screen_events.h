#pragma once

#include <string_view>

namespace kelvanto {

// What the core tells the frontend about the screen, so that a frontend that cannot
// show the emulated framebuffer (a terminal) can still show what happened. The core
// never learns which frontend listens. Every method has an empty default.
struct ScreenEvents {
  virtual ~ScreenEvents() = default;
  virtual void video_mode_set(int /*mode*/) {}
  // A message drawn with the bitmap font; text is what was drawn (terminator excluded).
  virtual void message_drawn(int /*x*/, int /*y*/, int /*colour*/, std::string_view /*text*/) {}
  // Console output after the carriage-control convention: text that is shown, and the
  // line breaks between lines.
  virtual void console_shown(std::string_view /*text*/) {}
  virtual void console_line_break() {}
  // A console line read: the characters typed, already echoed on the emulated screen.
  virtual void console_line_read(std::string_view /*line*/) {}
  // The spinner's console writes come between these two calls; progress_turned also
  // comes on every spinner step, shown or not, so a frontend can keep itself alive
  // during long passes.
  virtual void progress_writes_begin() {}
  virtual void progress_writes_end(char /*shape*/) {}
  virtual void progress_step() {}
  // What some drawings stand for, so that a frontend that shows the run as text can
  // show it its own way instead of repeating every drawing.
  // The drawings of listing one name in the name panel (erasing and greying the entries
  // it wraps over included) come between panel_drawing_begin and panel_entry_shown:
  // number is listed with name, and oldest_listed is the number of the oldest entry the
  // panel still lists (1 until it wraps).
  virtual void panel_drawing_begin() {}
  virtual void panel_entry_shown(int /*number*/, std::string_view /*name*/, int /*oldest_listed*/) {}
  // The message drawn between these two calls repeats, beside its question, the answer
  // just read.
  virtual void answer_drawing_begin() {}
  virtual void answer_drawing_end() {}
  // The answer just read was passed over without a word on the screen; why says why.
  virtual void answer_passed_over(std::string_view /*why*/) {}
  // The run's files once settled: the document it reads and the name its output takes.
  virtual void document_opened(std::string_view /*name*/) {}
  virtual void output_named(std::string_view /*name*/) {}
  // The census message (text as drawn, terminator excluded) once the data are counted.
  virtual void census_shown(std::string_view /*text*/) {}
  // Writes out what the frontend holds back of the run shown so far. A frontend that
  // could not show the run (its transcript cannot be written) throws FatalError, so
  // that no run is completed unseen.
  virtual void flush() {}
};

}  // namespace kelvanto
