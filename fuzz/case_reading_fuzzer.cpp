// The value scanner, the census, the field layout and the data writer on an arbitrary
// data section. The first input byte gives the number of variables (1 to 200), the
// second the answer to the question about variables without data (odd: drop them);
// the rest is the data section. Checked: every scan stays inside its line and returns
// a well-formed token whose figures add up; the census counts every line; each field
// is one column wider than the census measured; the dictionary announces the columns
// the data lines use; every data line has the layout's length and each field reads
// back as the value scanned from the document.
#include <cmath>
#include <memory>
#include <string>

#include "conversion_checks.h"
#include "output/census.h"
#include "output/data_writer.h"
#include "output/dictionary_section.h"
#include "output/field_layout.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

// Every scan of one 200-column line, from column 1 as read_case does it.
void check_scans(const char* line) {
  int column = 1;
  for (int values = 0; values <= LINE_LENGTH; ++values) {
    const int start = column;
    const ScannedValue scanned = scan_value(line, start, column);
    if (column < start || column > LINE_LENGTH + 1) fail("the scan stopped outside the line");
    if (scanned.missing) {
      if (scanned.length != 0 || line[column - 2] != '^') fail("a missing value without its caret");
    } else if (scanned.length > 0) {
      if (scanned.token_column < start || scanned.token_column + scanned.length - 1 > column)
        fail("the token lies outside the scanned columns");
      const std::string token(line + scanned.token_column - 1, static_cast<std::size_t>(scanned.length));
      const std::size_t point = token.find('.');
      for (std::size_t i = 0; i < token.size(); ++i) {
        const char ch = token[i];
        if (!((ch >= '0' && ch <= '9') || (ch == '.' && i == point) || (ch == '-' && i == 0)))
          fail("a token holds a character that is not part of a number");
      }
      if (token != ".") {
        if (scanned.int_part + scanned.decimals + (point == std::string::npos ? 0 : 1) != scanned.length)
          fail("the token's figures do not add up to its length");
        const bool has_digit = token.find_first_of("0123456789") != std::string::npos;
        const double expected = has_digit ? std::strtod(token.c_str(), nullptr) : 0.0;
        if (scanned.value != expected || std::signbit(scanned.value) != (expected < 0))
          fail("a token converts to another value");
      }
    } else if (scanned.value != 0) {
      fail("a value without a token");
    }
    if (column >= LINE_LENGTH || column > LINE_LENGTH) return;
    if (!scanned.missing && scanned.length == 0) fail("a scan found nothing before the line's end");
  }
  fail("the scans of one line never came to its end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int variable_count = 1 + data[0] % MAX_VARIABLES;
  const bool drop = (data[1] & 1) != 0;
  const std::string section(reinterpret_cast<const char*>(data) + 2, size - 2);

  auto t = std::make_unique<TestPlatform>();
  for (int i = 1; i <= MAX_VARIABLES; ++i) t->tables.variable_names[i] = Name("v" + std::to_string(i));
  t->tables.variable_count = variable_count;
  t->open_document("data.txt", section);

  {
    MemoryFiles files;
    files.files["d"] = section;
    auto document = files.open_document("d");
    char line[LINE_LENGTH];
    int lines = 0;
    while (document->read_line(line)) {
      check_scans(line);
      ++lines;
    }
    take_census(t->session, t->tables);
    if (t->tables.case_count != lines) fail("the census did not count every line");
  }
  const PerVariable census_width = t->tables.max_width;
  t->session.document->rewind();
  t->session.output = t->files.open_output("out.dat");
  // The stages of the dictionary writer without its dialog, whose drawing would slow
  // the fuzzing down: the answer is given by the second byte.
  for (int i = 1; i <= variable_count; ++i) t->tables.is_dropped[i] = drop && census_width[i] == 0;
  lay_out_fields(t->tables);
  write_dictionary_section(t->session, t->tables);
  settle_field_kinds(t->tables);
  write_data(t->session, t->tables);
  t->session.output->close();

  const std::vector<std::string> lines = fuzzing::output_lines(t->files.files["out.dat"]);
  std::size_t data_start = 0;
  for (int i = 1; i <= variable_count; ++i) {
    const bool no_data = census_width[i] == 0;
    if (t->tables.is_dropped[i]) continue;
    if (t->tables.max_width[i] != (no_data ? 2 : census_width[i] + 1))
      fail("a field is not one column wider than the census measured");
    const std::string announced =
        "(" + std::to_string(t->tables.start_col[i]) + "-" + std::to_string(t->tables.end_col[i]) + ")";
    if (data_start >= lines.size() || lines[data_start].substr(17) != announced)
      fail("the dictionary announces other columns");
    ++data_start;
  }
  if (data_start >= lines.size() || lines[data_start] != "begin data") fail("no begin-data line");
  ++data_start;
  if (lines.size() - data_start != static_cast<std::size_t>(t->tables.case_count))
    fail("not one data line per case");
  fuzzing::check_data_lines(
      section, 1, t->tables,
      std::vector<std::string>(lines.begin() + static_cast<long>(data_start), lines.end()));
  return 0;
}
