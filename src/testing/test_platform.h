#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/tables.h"
#include "document/header_reading.h"
#include "driver/driver.h"
#include "driver/file_dialog.h"
#include "driver/session.h"
#include "emulation/emulated_console.h"
#include "emulation/emulated_video.h"
#include "output/data_passes.h"
#include "testing/memory_files.h"

namespace kelvanto {

// Console answers from a list of lines; the input ends when the list is used up.
struct ScriptedInput final : LineInput {
  std::deque<std::string> lines;
  int reads = 0;
  // Called at every read before the answer is taken (it may throw, as a frontend
  // whose window closes does).
  std::function<void()> before_read;
  std::optional<TypedLine> read_line(ConsoleEcho&) override;
};

struct DrawnMessage {
  int x, y, colour;
  std::string text;
  bool operator==(const DrawnMessage&) const = default;
};

// Records what the core told the frontend.
struct RecordingEvents final : ScreenEvents {
  std::vector<DrawnMessage> messages;
  std::string transcript;  // console output as shown, with the typed lines
  std::vector<char> shapes;
  long steps = 0;
  // When set, the transcript cannot be written: flush() fails as a full disk does.
  bool transcript_fails = false;
  void message_drawn(int x, int y, int colour, std::string_view text) override;
  void console_shown(std::string_view text) override;
  void console_line_break() override;
  void console_line_read(std::string_view line) override;
  void progress_writes_end(char shape) override;
  void progress_step() override;
  void flush() override;
};

// The document the session has open at each call, so that a stage's state can be made
// before a test opens its document (or opens another one).
struct SessionDocument final : DocumentFile {
  Session& session;
  explicit SessionDocument(Session& run_session) : session(run_session) {}
  bool start_line(LinePiece& piece) override { return session.document->start_line(piece); }
  LinePiece next_piece() override { return session.document->next_piece(); }
  void step_back() override { session.document->step_back(); }
  void rewind() override { session.document->rewind(); }
  std::size_t read_lines(char* block, std::size_t capacity, bool& too_long) override {
    return session.document->read_lines(block, capacity, too_long);
  }
  LinesExtent plan_lines(char* block, std::size_t capacity, bool& too_long) override {
    return session.document->plan_lines(block, capacity, too_long);
  }
  std::size_t read_extent(const LinesExtent& extent, char* block) override {
    return session.document->read_extent(extent, block);
  }
};

// An in-memory platform that runs every stage in-process: scripted console lines in;
// framebuffer, text cells, cursor, transcript and file bytes out.
struct TestPlatform {
  ScreenState screen;
  RecordingEvents events;
  ScriptedInput input;
  EmulatedVideo video{screen, events};
  EmulatedConsole console{screen, input, events};
  MemoryFiles files;
  Session session{video, console, files, events};
  Ui& ui = session.ui;
  RunTables tables;

  // The header part and the data passes of a stage run on its own, over the document
  // that the session has open.
  SessionDocument document{session};
  PendingOutput output{session};
  HeaderReading& header() { return header_; }
  DataPasses& passes() { return passes_; }

  explicit TestPlatform(std::vector<std::string> answers = {});
  void answer(std::vector<std::string> more);
  // Back to the state of a new platform with these answers, keeping the memory of the
  // screen (a harness that runs many inputs reuses one platform).
  void reset(std::vector<std::string> answers = {});

  // Opens name as the document (it must be in files) for stages run on their own.
  void open_document(const std::string& name, const std::string& contents);

  RunOutcome run();

  // Row of the text screen, trailing blanks dropped.
  std::string text_row(int row) const;
  // True when a drawn message with this text (terminator excluded) was drawn at x, y
  // in colour.
  bool drew(int x, int y, int colour, std::string_view text) const;
  // How many times that message was drawn.
  int times_drawn(int x, int y, int colour, std::string_view text) const;
  // Number of lit (non-zero) pixels inside the given rectangle.
  int lit_pixels(int x0, int y0, int x1, int y1) const;

 private:
  HeaderReading header_{ui, document};
  DataPasses passes_{ui, document, output};
};

// Sets the variable table to names, with every per-variable table sized for them and
// zero, as the stages find them before the data are read.
void define_variables(RunTables& tables, const std::vector<std::string>& names);
// Makes label slots 1 to count exist (blank texts, code 0) beside those in use.
void use_label_slots(RunTables& tables, int count);

// The next whole line of a document, "<end>" at its end.
std::string next_document_line(DocumentFile& document);

// Writes the emulated screen as a PNG picture in the 16-colour palette.
void write_screen_png(const ScreenState& screen, const std::string& path);

}  // namespace kelvanto
