// A whole run on an arbitrary document with a scripted console. The input is split
// at the first NUL byte: before it the document, after it the console answers, one
// per line (the two file names come first). When the answers run out the input ends,
// which is Enter at a pause and fatal at a question, so every run terminates. The
// test platform reads the document through a 64-byte buffer, so lines longer than
// that come in pieces.
// A completed run must have counted exactly the lines before the data section, the
// last of them a begin-data line (the census read every line after them); it writes one
// data line per case, with the layout's length and the values of the document's data
// line; its notes on standard error count the lines with fewer and with more values
// than variables, and give what the data lines lose as the rules find it line by line;
// and when the document and the answers are valid UTF-8, so is the output (names and
// labels cut at 15 bytes end in no part of a character). A run that did not complete
// has no notes, but for the hint of a stop at the end of the document, which names a
// line of it that would be a keyword in lower case.
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "conversion_checks.h"
#include "driver/driver.h"
#include "output/document_losses.h"
#include "reused_platform.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

// The closing message itself, not a document line that happens to hold its words.
bool claimed_completion(const TestPlatform& t) {
  return t.drew(100, 385, 13, " Processing is complete. Press enter to end.");
}

bool starts_with_begin_data(const std::string& line) {
  for (std::string_view keyword : {"begin data", "Begin data", "Begin Data", "BEGIN DATA"})
    if (line.compare(0, keyword.size(), keyword) == 0) return true;
  return false;
}

bool begins_in_any_case(const std::string& line, std::string_view keyword) {
  if (line.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != keyword[i]) return false;
  return true;
}

// The one note of a stop at the end of the document: "line N reads "...""; line N of
// the document begins with the begin-data or the value-label keyword in some case.
void check_stop_hint(const RunOutcome& outcome, const TestPlatform& t) {
  if (outcome.notes.empty()) return;
  if (outcome.exit_status != 1 || !t.tables.ended_before_data || outcome.notes.size() != 1)
    fail("notes from a run that did not complete");
  const std::string& note = outcome.notes[0];
  std::size_t digits = 0;
  const std::string_view prefix = "line ";
  if (note.compare(0, prefix.size(), prefix) != 0) fail("a stop's note that names no line");
  const long line_number = std::strtol(note.c_str() + prefix.size(), nullptr, 10);
  while (prefix.size() + digits < note.size() &&
         std::isdigit(static_cast<unsigned char>(note[prefix.size() + digits])))
    ++digits;
  if (note.compare(prefix.size() + digits, 8, " reads \"") != 0) fail("a stop's note that quotes no line");
  const std::vector<fuzzing::ReferenceLine> lines = fuzzing::reference_lines(t.files.files.at("doc.txt"));
  if (line_number < 1 || line_number > static_cast<long>(lines.size()))
    fail("a stop's note names a line the document does not have");
  const std::string& named = lines[static_cast<std::size_t>(line_number - 1)].text;
  if (!begins_in_any_case(named, "begin data") && !begins_in_any_case(named, "value label"))
    fail("a stop's note names a line that is no keyword in any case");
}

// The notes of a completed run: one for the lines with fewer values than variables and
// one for those with more, each with its count and the number of its first line; then
// those on what the document lost, whose data kinds are what the rules find in each
// data line.
void check_notes(const RunOutcome& outcome, const RunTables& tables,
                 const std::vector<fuzzing::ExpectedCase>& cases,
                 const std::vector<fuzzing::ReferenceLine>& lines) {
  std::int64_t short_cases = 0, long_cases = 0, first_short = 0, first_long = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const fuzzing::ExpectedCase& expected = cases[k];
    const auto line_number = tables.header_line_count + static_cast<std::int64_t>(k + 1);
    if (expected.values_found < tables.variable_count) {
      if (short_cases++ == 0) first_short = line_number;
    } else if (expected.has_extra_value) {
      if (long_cases++ == 0) first_long = line_number;
    }
  }
  std::vector<std::string> expected_starts;
  if (short_cases > 0)
    expected_starts.push_back(std::to_string(short_cases) + (short_cases == 1 ? " case" : " cases") +
                              " had fewer values than variables (first on line " +
                              std::to_string(first_short) + ")");
  if (long_cases > 0)
    expected_starts.push_back(std::to_string(long_cases) + (long_cases == 1 ? " case" : " cases") +
                              " had more values than variables (first on line " + std::to_string(first_long) +
                              ")");
  const std::vector<std::string> losses = loss_notes(tables);
  if (outcome.notes.size() != expected_starts.size() + losses.size())
    fail("another number of notes on the uneven data lines");
  for (std::size_t i = 0; i < expected_starts.size(); ++i)
    if (outcome.notes[i].compare(0, expected_starts[i].size(), expected_starts[i]) != 0)
      fail("a note on the uneven data lines with other counts");
  for (std::size_t i = 0; i < losses.size(); ++i)
    if (outcome.notes[expected_starts.size() + i] != losses[i])
      fail("the notes on losses are not in their place");
  LossTally tally;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto number = tables.header_line_count + static_cast<std::int64_t>(k + 1);
    check_line_losses(lines[static_cast<std::size_t>(number - 1)].text, number, tally);
  }
  std::array<LossNote, DATA_LOSS_KINDS> expected_losses;
  put_losses(tally, expected_losses);
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
    const LossNote &found = tables.data_losses[kind], &expected = expected_losses[kind];
    if (found.count != expected.count || found.first_line != expected.first_line ||
        found.first != expected.first)
      fail("the losses of the data lines are not those the rules find line by line");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzzing::ReusedPlatform lease({"doc.txt", "out.dat"});
  TestPlatform& t = *lease;
  fuzzing::take_document_and_answers(t, input);
  // One thread, and blocks of 1 kB: blocks of the size a run reads would cost more to
  // make than the run.
  t.session.jobs = 1;
  t.session.block_size = 1024;
  const RunOutcome outcome = t.run();
  if (outcome.exit_status < 0 || outcome.exit_status > 2) fail("unknown exit status");
  if ((outcome.exit_status == 2) == outcome.error.empty()) fail("a fatal end needs its message and only it");
  if (t.screen.mode != TEXT_MODE) fail("the run did not return to the text screen");
  if (claimed_completion(t) != (outcome.exit_status == 0))
    fail("completion claimed by a run that did not complete");
  if (outcome.exit_status != 0) check_stop_hint(outcome, t);
  const std::string& output = t.files.files["out.dat"];
  if (outcome.exit_status == 0) {
    // Every line of a completed output ends with CR LF, and the dictionary ends with
    // the begin-data line.
    if (!output.empty() && output.substr(output.size() - 2) != "\r\n") fail("an unterminated output line");
    const std::string& document = t.files.files["doc.txt"];
    const std::vector<fuzzing::ReferenceLine> lines = fuzzing::reference_lines(document);
    const std::int64_t header = t.tables.header_line_count;
    if (header < 1 || static_cast<std::int64_t>(lines.size()) != header + t.tables.case_count)
      fail("the skip after the census did not land on the census's first line");
    if (!starts_with_begin_data(lines[static_cast<std::size_t>(header - 1)].text))
      fail("the header part does not end with a begin-data line");
    const std::vector<std::string> output_lines = fuzzing::output_lines(output);
    std::size_t data_start = 0;
    while (data_start < output_lines.size() && output_lines[data_start] != "begin data") ++data_start;
    if (data_start == output_lines.size()) fail("no begin-data line");
    ++data_start;
    if (output_lines.size() - data_start != static_cast<std::size_t>(t.tables.case_count))
      fail("not one data line per case");
    const std::vector<fuzzing::ExpectedCase> cases =
        fuzzing::expected_cases(lines, static_cast<std::size_t>(header), t.tables.variable_count);
    fuzzing::check_data_lines(
        cases, t.tables,
        std::vector<std::string>(output_lines.begin() + static_cast<long>(data_start), output_lines.end()));
    check_notes(outcome, t.tables, cases, lines);
    if (fuzzing::is_valid_utf8(input) && !fuzzing::is_valid_utf8(output))
      fail("a valid UTF-8 document gave an output that is not");
  } else if (outcome.exit_status == 1 && !output.empty()) {
    fail("a stopped run wrote output");
  }
  return 0;
}
