// The label list parser on arbitrary label lines. The first input byte sets how many
// label slots another variable holds before the list (0 to 2040: the tables have no
// limit); the rest is the document from the label line on: its first line is parsed
// from its "{", the lines after it are there for lists that go on over comma-ended
// lines. Checked: the slots in use grow by exactly the labels of the variable, and the
// other variable's slots stay as they were; every code is a run of digits of a line
// read, its magnitude fits 31 bits, and a negative one has a minus before a digit;
// every stored text stands in a line that was read, and is valid UTF-8 when those lines
// are (a text cut at 15 bytes ends in no part of a character); every line read is
// counted, no more, no less; a list that ends at a begin-data line says so.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "document/label_list.h"
#include "reference_document.h"
#include "reused_platform.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

constexpr int V = 1;      // the variable whose list is parsed
constexpr int OTHER = 2;  // holds the slots in use before it

// The labels already in use: codes of both signs and texts of their own.
int code_in_use(int slot) { return slot % 3 == 0 ? -slot : slot; }
// Made once: up to 2040 slots are in use before every input.
const LabelText& text_in_use(int slot) {
  static const std::vector<LabelText> texts = [] {
    std::vector<LabelText> made;
    for (int i = 1; i <= 255 * 8; ++i) made.emplace_back("in use " + std::to_string(i));
    return made;
  }();
  return texts[static_cast<std::size_t>(slot - 1)];
}

bool stands_in_lines(const std::vector<std::string>& lines, int count, std::string_view text) {
  for (int i = 0; i < count; ++i)
    if (lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return true;
  return false;
}

bool minus_before_digit(const std::vector<std::string>& lines, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
      if (line[k] == '-' && line[k + 1] >= '0' && line[k + 1] <= '9') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int in_use = data[0] * 8;
  fuzzing::ReusedPlatform lease;
  TestPlatform* t = &*lease;
  RunTables& tables = t->tables;
  define_variables(tables, {"x", "y"});
  for (int slot = 1; slot <= in_use; ++slot) {
    tables.label_codes.push_back(code_in_use(slot));
    tables.label_texts.push_back(text_in_use(slot));
  }
  tables.label_first[OTHER] = in_use > 0 ? 1 : 0;
  tables.label_count[OTHER] = in_use;
  tables.label_total = in_use;
  t->open_document("doc.txt", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  document_line line;
  if (!read_document_line(t->header(), line, tables.header_line_count)) return 0;
  const std::size_t brace = line.text.find('{');
  if (brace == std::string::npos) return 0;
  LabelLine label_line{t->header(), tables, line};
  int position = static_cast<int>(brace) + 1;
  bool stored = false;
  bool stopped = false;
  try {
    parse_label_list(label_line, V, position, stored);
  } catch (const RunStopped&) {
    stopped = true;  // the document ended where the list was to go on
  }

  // The document's lines, split on their own: the first consumed of them are the lines
  // the parse went through.
  const std::vector<fuzzing::ReferenceLine> reference = fuzzing::reference_lines(t->files.files["doc.txt"]);
  const std::int64_t consumed = tables.header_line_count;
  if (consumed < 1 || consumed > static_cast<std::int64_t>(reference.size()))
    fail("lines were counted that do not exist");
  std::vector<std::string> lines_read;
  bool lines_are_utf8 = true;
  for (std::int64_t i = 0; i < consumed; ++i) {
    lines_read.push_back(reference[static_cast<std::size_t>(i)].text);
    lines_are_utf8 = lines_are_utf8 && fuzzing::is_valid_utf8(lines_read.back());
  }
  const int read_count = static_cast<int>(consumed);
  if (line.text != fuzzing::trailing_blanks_dropped(lines_read.back()))
    fail("the current line is another line");
  if (!stopped) {
    // The next line the document gives is the one after the last line counted.
    const std::string next = next_document_line(*t->session.document);
    const bool more = consumed < static_cast<std::int64_t>(reference.size());
    if (more ? next != reference[static_cast<std::size_t>(consumed)].text : next != "<end>")
      fail("the count of lines read and the document's position disagree");
    if (label_line.continued != (consumed > 1)) fail("a continuation line read without notice");
    if (consumed > 1 && label_line.begin_data_read != is_begin_data_in_section(line))
      fail("the list ended at a begin-data line, or at a line that is not one");
  }

  if (tables.label_codes.size() != tables.label_total || tables.label_texts.size() != tables.label_total)
    fail("the label tables do not hold the slots in use");
  if (tables.label_count[OTHER] != in_use || tables.label_first[OTHER] != (in_use > 0 ? 1 : 0))
    fail("another variable's labels changed");
  for (int slot = 1; slot <= in_use; ++slot)
    if (tables.label_codes[slot] != code_in_use(slot) || tables.label_texts[slot] != text_in_use(slot))
      fail("a label slot in use changed");
  if (tables.label_count[V] < 0) fail("a negative label count");
  if (tables.label_total != in_use + tables.label_count[V]) fail("slots in use and the labels disagree");
  if (tables.label_count[V] > 0 && tables.label_first[V] != in_use + 1)
    fail("the labels do not start after those in use");
  if (stored && tables.label_count[V] == 0) fail("a label stored but not counted");
  for (int slot = in_use + 1; slot <= tables.label_total; ++slot) {
    const std::int64_t code = tables.label_codes[slot];
    const std::int64_t magnitude = code < 0 ? -code : code;
    if (magnitude > 2147483647) fail("a label code beyond 31 bits");
    if (!stands_in_lines(lines_read, read_count, std::to_string(magnitude)))
      fail("a code that no line spells");
    if (code < 0 && !minus_before_digit(lines_read, read_count)) fail("a negative code without its minus");
    const std::string text = fuzzing::trailing_blanks_dropped(tables.label_texts[slot].view());
    if (text.empty()) continue;
    if (!stored) fail("a label text kept while the list says none was stored");
    if (!stands_in_lines(lines_read, read_count, text)) fail("a label text that stands in no line read");
    if (lines_are_utf8 && !fuzzing::is_valid_utf8(tables.label_texts[slot].view()))
      fail("a label text cut inside a UTF-8 character");
  }
  return 0;
}
