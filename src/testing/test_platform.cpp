/*
 * Lets a test run the program or one of its stages in-process and then look at what came out.
 * Answers queued in input feed the console; what is drawn and shown gathers in events and screen,
 * where the query methods look it up. One platform can serve many runs, with reset between them.
 * The free functions prepare tables and read lines for stages that run on their own.
 */
#include "testing/test_platform.h"

#include "base/run_errors.h"

namespace kelvanto {

std::optional<TypedLine> ScriptedInput::read_line(ConsoleEcho&) {
  // Runs first, so that when it throws, neither the count nor the queue has changed. It may also
  // add lines that this same read then takes.
  if (before_read) before_read();
  // The read that finds no line counts as well: with two answers, the third read returns nothing
  // and leaves reads at 3.
  ++reads;
  if (lines.empty()) return std::nullopt;
  TypedLine typed{std::move(lines.front()), false};
  lines.pop_front();
  return typed;
}

void RecordingEvents::message_drawn(int x, int y, int colour, std::string_view text) {
  messages.push_back({x, y, colour, std::string(text)});
}
void RecordingEvents::console_shown(std::string_view text) { transcript += text; }
void RecordingEvents::console_line_break() { transcript += '\n'; }
// Adds the typed line with its line end, so the transcript reads as a terminal would show it.
void RecordingEvents::console_line_read(std::string_view line) {
  transcript += line;
  transcript += '\n';
}
void RecordingEvents::progress_writes_end(char shape) { shapes.push_back(shape); }
void RecordingEvents::progress_step() { ++steps; }
void RecordingEvents::flush() {
  if (transcript_fails)
    throw FatalError("cannot write the transcript to standard output: No space left on device");
}

TestPlatform::TestPlatform(std::vector<std::string> answers) { answer(std::move(answers)); }

// The members are cleared or assigned where they stand, since video, console and session were
// built over them. State added to the platform must be put back here too, or it reaches the next
// run.
void TestPlatform::reset(std::vector<std::string> answers) {
  video.set_video_mode(TEXT_MODE);  // a cleared text screen, as a new platform has
  screen.generation = 0;
  events = RecordingEvents{};
  input.lines.clear();
  input.reads = 0;
  input.before_read = nullptr;
  files = MemoryFiles{};
  session.spare_output_names.clear();
  session.document.reset();
  session.output.reset();
  session.syntax.reset();
  session.syntax_name.clear();
  session.stats_files.clear();
  session.syntax_question_at = 0;
  session.missing_codes.clear();
  session.run_date.clear();
  session.document_name.clear();
  session.output_name.clear();
  ui.glyph_table.fill(fallback_glyph());
  ui.spinner = SpinnerState{};
  header_.notice = LineNotice{};
  header_.panel = NamePanelState{};
  header_.label_dialogs = LabelDialogState{};
  tables = RunTables{};
  answer(std::move(answers));
}

void TestPlatform::answer(std::vector<std::string> more) {
  // Adds behind the answers still waiting, so a test can supply more in the middle of a run.
  for (auto& line : more) input.lines.push_back(std::move(line));
}

void TestPlatform::open_document(const std::string& name, const std::string& contents) {
  files.files[name] = contents;
  session.document = files.open_document(name);
}

RunOutcome TestPlatform::run() { return run_program(session, tables); }

std::string TestPlatform::text_row(int row) const {
  std::string text;
  for (int column = 0; column < TEXT_COLUMNS; ++column) text += screen.cell(column, row).ch;
  // In a blank row nothing is found and npos + 1 wraps to 0, so the whole text is erased and the
  // row is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool TestPlatform::drew(int x, int y, int colour, std::string_view text) const {
  for (const DrawnMessage& m : events.messages)
    if (m.x == x && m.y == y && m.colour == colour && m.text == text) return true;
  return false;
}

int TestPlatform::times_drawn(int x, int y, int colour, std::string_view text) const {
  int count = 0;
  for (const DrawnMessage& m : events.messages)
    count += m.x == x && m.y == y && m.colour == colour && m.text == text;
  return count;
}

// Both corners belong to the rectangle: 0, 0 to 1, 1 looks at four pixels.
int TestPlatform::lit_pixels(int x0, int y0, int x1, int y1) const {
  int count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (screen.pixel(x, y) != 0) ++count;
  return count;
}

void define_variables(RunTables& tables, const std::vector<std::string>& names) {
  tables.variable_names.assign(0, Name{});
  tables.variable_numbers.clear();
  for (const std::string& name : names) add_variable(tables, Name(name));
  // Set before the loop below, which sizes each table by it.
  tables.variable_count = static_cast<int>(names.size());
  for (OneBased<int>* table : {&tables.label_count, &tables.label_first, &tables.max_width,
                               &tables.max_decimals, &tables.start_col, &tables.end_col})
    table->assign(tables.variable_count, 0);
  tables.is_dropped.assign(tables.variable_count, false);
  tables.is_integer.assign(tables.variable_count, false);
}

// Leaves label_total alone, so these slots exist without counting as in use.
void use_label_slots(RunTables& tables, int count) {
  tables.label_codes.grow_to(count, 0);
  tables.label_texts.grow_to(count, LabelText{});
}

std::string next_document_line(DocumentFile& document) {
  std::string line;
  return read_whole_line(document, line) ? line : "<end>";
}

}  // namespace kelvanto
