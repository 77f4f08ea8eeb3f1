// A whole run on an arbitrary document with a scripted console. The input is split
// at the first NUL byte: before it the document, after it the console answers, one
// per line (the two file names come first). When the answers run out the input ends,
// which is Enter at a pause and fatal at a question, so every run terminates.
// A completed run must have skipped exactly the lines before the data section (the
// census read every line after them), and its data lines must have the layout's
// length and hold the values of the document's data lines.
#include <string>

#include "conversion_checks.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

int document_lines(const std::string& bytes) {
  MemoryFiles files;
  files.files["d"] = bytes;
  auto document = files.open_document("d");
  char line[LINE_LENGTH];
  int count = 0;
  while (document->read_line(line)) ++count;
  return count;
}

// The closing message itself, not a document line that happens to hold its words.
bool claimed_completion(const TestPlatform& t) {
  return t.drew(100, 385, 13, " Processing is complete. Press enter to end.");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  TestPlatform t({"doc.txt", "out.dat"});
  t.files.files["doc.txt"] = input.substr(0, split);
  if (split != std::string::npos) {
    std::string answers = input.substr(split + 1);
    std::size_t start = 0;
    while (start <= answers.size()) {
      std::size_t end = answers.find('\n', start);
      if (end == std::string::npos) end = answers.size();
      t.input.lines.push_back(answers.substr(start, end - start));
      start = end + 1;
    }
  }
  const RunOutcome outcome = t.run();
  if (outcome.exit_status < 0 || outcome.exit_status > 2) fail("unknown exit status");
  if ((outcome.exit_status == 2) == outcome.error.empty()) fail("a fatal end needs its message and only it");
  if (t.screen.mode != TEXT_MODE) fail("the run did not return to the text screen");
  if (claimed_completion(t) != (outcome.exit_status == 0))
    fail("completion claimed by a run that did not complete");
  const std::string& output = t.files.files["out.dat"];
  if (outcome.exit_status == 0) {
    // Every line of a completed output ends with CR LF, and the dictionary ends with
    // the begin-data line.
    if (!output.empty() && output.substr(output.size() - 2) != "\r\n") fail("an unterminated output line");
    if (output.find("begin data\r\n") == std::string::npos && !output.empty()) fail("no begin-data line");
    const std::string& document = t.files.files["doc.txt"];
    if (document_lines(document) != t.tables.header_line_count + t.tables.case_count)
      fail("the skip after the census did not land on the census's first line");
    const std::vector<std::string> lines = fuzzing::output_lines(output);
    std::size_t data_start = 0;
    while (data_start < lines.size() && lines[data_start] != "begin data") ++data_start;
    if (data_start == lines.size()) fail("no begin-data line");
    ++data_start;
    if (lines.size() - data_start != static_cast<std::size_t>(t.tables.case_count))
      fail("not one data line per case");
    fuzzing::check_data_lines(
        document, t.tables.header_line_count + 1, t.tables,
        std::vector<std::string>(lines.begin() + static_cast<long>(data_start), lines.end()));
  } else if (outcome.exit_status == 1 && !output.empty()) {
    fail("a stopped run wrote output");
  }
  return 0;
}
