// The label list parser on arbitrary label lines. The first input byte sets how many
// label slots are in use before the list (0 to 1000, so the table's limit is
// reached); the rest is the document from the label line on: its first line is parsed
// from its "{", the lines after it are there for lists that go on over comma-ended
// lines. Checked: the slots in use grow by exactly the labels of the variable, never
// beyond the table; every code fits 32 bits and is not negative; every stored text
// stands in a line that was read; every line read is counted, no more, no less; a list
// that ends at a begin-data line says so.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "conversion_checks.h"
#include "document/label_list.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

constexpr int V = 1;      // the variable whose list is parsed
constexpr int OTHER = 2;  // holds the slots in use before it

std::string trailing_blanks_dropped(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int in_use = std::min(data[0] * 4, MAX_LABELS);
  auto t = std::make_unique<TestPlatform>();
  t->tables.variable_count = 2;
  t->tables.variable_names[V] = Name("x");
  t->tables.variable_names[OTHER] = Name("y");
  for (int slot = 1; slot <= in_use; ++slot) t->tables.label_codes[slot] = slot;
  t->tables.label_first[OTHER] = in_use > 0 ? 1 : 0;
  t->tables.label_count[OTHER] = in_use;
  t->tables.label_total = in_use;
  t->open_document("doc.txt", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

  document_line line;
  if (read_document_line(t->session, line, t->tables.header_line_count)) return 0;
  const char* brace = std::find(line.text, line.text + LINE_LENGTH, '{');
  if (brace == line.text + LINE_LENGTH) return 0;
  LabelLine label_line{t->session, t->tables, line};
  int position = static_cast<int>(brace - line.text) + 1;
  bool stored = false;
  bool stopped = false;
  try {
    parse_label_list(label_line, V, position, stored);
  } catch (const RunStopped&) {
    stopped = true;  // the document ended where the list was to go on
  }

  // The document's lines, read once more on their own: the first consumed of them are
  // the lines the parse went through.
  const int consumed = t->tables.header_line_count;
  std::vector<std::string> lines_read;
  {
    MemoryFiles files;
    files.files["d"] = t->files.files["doc.txt"];
    auto document = files.open_document("d");
    char text[LINE_LENGTH];
    while (document->read_line(text)) lines_read.emplace_back(text, LINE_LENGTH);
  }
  if (consumed < 1 || consumed > static_cast<int>(lines_read.size()))
    fail("lines were counted that do not exist");
  if (!stopped) {
    // The next line the document gives is the one after the last line counted.
    char next[LINE_LENGTH];
    const bool more = t->session.document->read_line(next);
    if (more != (consumed < static_cast<int>(lines_read.size())))
      fail("the document stands elsewhere than the count says");
    if (more && std::string(next, LINE_LENGTH) != lines_read[static_cast<std::size_t>(consumed)])
      fail("the count of lines read and the document's position disagree");
    if (label_line.continued != (consumed > 1)) fail("a continuation line read without notice");
    if (label_line.begin_data_read && !is_begin_data_in_section(line))
      fail("the list ended at a begin-data line that is not one");
  }

  const RunTables& tables = t->tables;
  if (tables.label_total > MAX_LABELS) fail("more labels than the table holds");
  if (tables.label_count[OTHER] != in_use) fail("another variable's labels changed");
  if (tables.label_total != in_use + tables.label_count[V]) fail("slots in use and the labels disagree");
  if (tables.label_count[V] < 0) fail("a negative label count");
  if (tables.label_count[V] > 0 && tables.label_first[V] != in_use + 1)
    fail("the labels do not start after those in use");
  if (stored && tables.label_count[V] == 0) fail("a label stored but not counted");
  for (int slot = in_use + 1; slot <= tables.label_total; ++slot) {
    if (tables.label_codes[slot] < 0) fail("a negative label code");
    const std::string text = trailing_blanks_dropped(tables.label_texts[slot].view());
    if (text.empty()) continue;
    bool found = false;
    for (int i = 0; i < consumed && !found; ++i)
      found = lines_read[static_cast<std::size_t>(i)].find(text) != std::string::npos;
    if (!found) fail("a label text that stands in no line read");
  }
  return 0;
}
