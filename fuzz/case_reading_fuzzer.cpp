// The value scanner, the case reader, the census, the field layout and the data writer
// on an arbitrary data section. The first two input bytes give the number of variables
// (1 to 64 below 0x8000, else 1 to 1000, while the lines times the variables stay
// within 2,000), the third the answer to the question about
// variables without data (lowest bit set: drop them) and, in its other bits, the size
// of a small read buffer (16 to 79 bytes); the rest is the data section. Checked:
// - every scan of a whole line stays inside it, passes over nothing but separators, and
//   returns a well-formed, maximal token whose figures add up and whose value is the
//   C library's; the scans of a line end at its end;
// - the case reader gives the record that these scans give (values, tokens, missing
//   flags, the count of values found, a further value) and the same maxima, both with
//   the file layer's own buffer, where a line is scanned in place, and with the small
//   one, where a long line is scanned piece by piece; in the census's way (no values,
//   no tokens) and the writer's way (tokens only) as well;
// - the census counts every line, and the lines with fewer and with more values than
//   variables with the first of each;
// - each field is one column wider than the census measured; the dictionary announces
//   the columns the data lines use; every data line has the layout's length and each
//   field reads back as the value scanned from the document.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "conversion_checks.h"
#include "output/census.h"
#include "output/data_writer.h"
#include "output/dictionary_section.h"
#include "output/field_layout.h"
#include "reused_platform.h"
#include "testing/test_platform.h"
#include "testing/value_reference.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

bool is_separator(char ch) {
  return value_chars.substr(0, 12).find(ch) == std::string_view::npos && ch != '^';
}
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// Every scan of one line, from column 1 as read_case does it.
void check_scans(std::string_view line) {
  const int length = static_cast<int>(line.size());
  const auto at = [&](int column) { return line[static_cast<std::size_t>(column - 1)]; };
  int column = 1;
  for (int values = 0; values <= length + 1; ++values) {
    const int start = column;
    const ScannedValue scanned = scan_value(line, start, column);
    if (!scanned.absent && (column <= start || column > length + 1))
      fail("the scan stopped outside the line");
    const int skipped_end = scanned.absent    ? std::min(column, length + 1)
                            : scanned.missing ? column - 1
                                              : scanned.token_column;
    for (int c = start; c < skipped_end; ++c)
      if (!is_separator(at(c))) fail("a character that can start a value was passed over");
    if (scanned.absent) {
      if (scanned.missing || scanned.length != 0 || scanned.value != 0) fail("an absent value with a token");
      if (column != std::max(start, length + 1)) fail("an absent value before the line's end");
      return;
    }
    if (scanned.missing) {
      if (scanned.length != 0 || at(column - 1) != '^') fail("a missing value without its caret");
      continue;
    }
    if (scanned.length <= 0) fail("a value without a token");
    if (scanned.token_column < start || scanned.token_column + scanned.length != column)
      fail("the token lies outside the scanned columns");
    const std::string token(line.substr(static_cast<std::size_t>(scanned.token_column - 1),
                                        static_cast<std::size_t>(scanned.length)));
    const std::size_t point = token.find('.');
    for (std::size_t i = 0; i < token.size(); ++i) {
      const char ch = token[i];
      if (!(is_digit(ch) || (ch == '.' && i == point) || (ch == '-' && i == 0)))
        fail("a token holds a character that is not part of a number");
    }
    // The token is as long as it can be: the character after it does not continue it.
    if (column <= length && (is_digit(at(column)) || (at(column) == '.' && point == std::string::npos)))
      fail("a token ended before its last digit");
    if (token != ".") {
      if (scanned.int_part + scanned.decimals + (point == std::string::npos ? 0 : 1) != scanned.length)
        fail("the token's figures do not add up to its length");
      const bool has_digit = token.find_first_of("0123456789") != std::string::npos;
      const double expected = has_digit ? std::strtod(token.c_str(), nullptr) : 0.0;
      if (scanned.value != expected || std::signbit(scanned.value) != (expected < 0))
        fail("a token converts to another value");
    } else if (scanned.value != 0 || scanned.int_part != 0 || scanned.decimals != 0) {
      fail("a lone point is not 0");
    }
  }
  fail("the scans of one line never came to its end");
}

// How a pass reads its cases.
struct ReadMode {
  bool keep_tokens;
};

// Reads every case of the section through a buffer of buffer_size and compares each
// record and the maxima with what the scans of the whole lines give.
void check_cases(const std::string& section, const std::vector<fuzzing::ExpectedCase>& cases,
                 int variable_count, std::size_t buffer_size, ReadMode mode) {
  auto document = fuzzing::open_with_buffer(section, buffer_size);
  CaseRecord record;
  record.keep_tokens = mode.keep_tokens;
  PerVariable max_width, max_decimals, max_int_part;
  fuzzing::ExpectedMaxima maxima(variable_count);
  for (const fuzzing::ExpectedCase& expected : cases) {
    if (!read_case(*document, variable_count, record, max_width, max_decimals, max_int_part))
      fail("the case reader ended before the document");
    maxima.measure(expected);
    if (record.values_found != expected.values_found) fail("another count of values found");
    if (record.has_extra_value != expected.has_extra_value) fail("a further value seen otherwise");
    for (int i = 1; i <= variable_count; ++i) {
      const fuzzing::ExpectedValue& value = expected.values[static_cast<std::size_t>(i - 1)];
      if (record.case_missing[i] != value.missing)
        fail("a value missing in one reading and not in the other");
      if (mode.keep_tokens) {
        const std::string_view token = record.token_text(i);
        if (token != value.token) fail("another token");
        if (!token.empty()) fuzzing::touch_slack(token);
        const double read = case_value(record, i);
        if (read != value.value || std::signbit(read) != std::signbit(value.value)) fail("another value");
      }
    }
  }
  if (read_case(*document, variable_count, record, max_width, max_decimals, max_int_part))
    fail("a case after the document's last line");
  if (cases.empty()) return;
  for (int i = 1; i <= variable_count; ++i) {
    const std::size_t v = static_cast<std::size_t>(i - 1);
    if (max_width[i] != maxima.width[v] || max_decimals[i] != maxima.decimals[v] ||
        max_int_part[i] != maxima.int_part[v])
      fail("other maxima");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const bool drop = (data[2] & 1) != 0;
  const std::size_t small_buffer = fuzzing::small_buffer_size(data[2] >> 1);
  const std::string section(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::vector<fuzzing::ReferenceLine> lines = fuzzing::reference_lines(section);
  // Below 0x8000 the two bytes give few variables, whose cases are fast to check; from
  // there on up to 1000, beyond any fixed table. Every line is checked at every
  // variable, so the lines times the variables stay within 2,000: an input costs a
  // bounded time.
  const int variable_choice = (data[0] << 8) | data[1];
  const int most_variables = std::max(1, 2000 / std::max(static_cast<int>(lines.size()), 1));
  const int variable_count =
      1 + variable_choice % std::min(variable_choice < 0x8000 ? 64 : 1000, most_variables);

  for (const fuzzing::ReferenceLine& line : lines) check_scans(line.text);
  const std::vector<fuzzing::ExpectedCase> cases = fuzzing::expected_cases(lines, 0, variable_count);
  check_cases(section, cases, variable_count, fuzzing::LARGE_BUFFER, {true});
  // Through the small buffer in one of the ways a pass reads, chosen by the input's
  // length: every way is checked over the inputs, at half the cost per input.
  static constexpr ReadMode small_buffer_modes[] = {{true}, {false}};
  check_cases(section, cases, variable_count, small_buffer, small_buffer_modes[size % 2]);

  fuzzing::ReusedPlatform lease;
  TestPlatform* t = &*lease;
  // The stages' passes read blocks of 256 to 2048 bytes on one thread: blocks of the
  // size a run reads would cost far more to make than the input costs to check, and
  // small ones put block ends among the lines (other numbers of jobs and block sizes
  // are the parallel passes fuzzer's).
  t->passes().jobs = 1;
  t->passes().block_size = std::size_t{256} << (size / 3 % 4);
  std::vector<std::string> names;
  for (int i = 1; i <= variable_count; ++i) names.push_back("v" + std::to_string(i));
  define_variables(t->tables, names);
  t->files.files["data.txt"] = section;
  t->session.document = fuzzing::open_with_buffer(t->files.files["data.txt"], small_buffer);

  take_census(t->passes(), t->tables);
  if (t->tables.case_count != static_cast<std::int64_t>(lines.size()))
    fail("the census did not count every line");
  std::int64_t short_cases = 0, long_cases = 0, first_short = 0, first_long = 0;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const fuzzing::ExpectedCase& expected = cases[k];
    const auto line_number = static_cast<std::int64_t>(k + 1);
    if (expected.values_found < variable_count) {
      if (short_cases++ == 0) first_short = line_number;
    } else if (expected.has_extra_value) {
      if (long_cases++ == 0) first_long = line_number;
    }
  }
  if (t->tables.short_case_count != short_cases || t->tables.first_short_line != first_short)
    fail("the census counted the lines with fewer values otherwise");
  if (t->tables.long_case_count != long_cases || t->tables.first_long_line != first_long)
    fail("the census counted the lines with more values otherwise");

  const PerVariable census_width = t->tables.max_width;
  t->session.document->rewind();
  t->session.output = t->files.open_output("out.dat");
  // The stages of the dictionary writer without its dialog, whose drawing would slow
  // the fuzzing down: the answer is given by the third byte.
  for (int i = 1; i <= variable_count; ++i) t->tables.is_dropped[i] = drop && census_width[i] == 0;
  lay_out_fields(t->tables);
  write_dictionary_section(t->passes(), t->tables);
  settle_field_kinds(t->tables);
  write_data(t->passes(), t->tables);
  t->session.output->close();

  const std::vector<std::string> output = fuzzing::output_lines(t->files.files["out.dat"]);
  std::size_t data_start = 0;
  for (int i = 1; i <= variable_count; ++i) {
    const bool no_data = census_width[i] == 0;
    if (t->tables.is_dropped[i]) continue;
    if (t->tables.field_width[i] != (no_data ? 2 : census_width[i] + 1) ||
        t->tables.max_width[i] != census_width[i])
      fail("a field is not one column wider than the census measured");
    const std::string announced =
        "(" + std::to_string(t->tables.start_col[i]) + "-" + std::to_string(t->tables.end_col[i]) + ")";
    if (data_start >= output.size() ||
        output[data_start].substr(0, 15) != t->tables.variable_names[i].view() ||
        output[data_start].substr(17) != announced)
      fail("the dictionary announces other columns");
    ++data_start;
  }
  if (data_start >= output.size() || output[data_start] != "begin data") fail("no begin-data line");
  ++data_start;
  if (output.size() - data_start != static_cast<std::size_t>(t->tables.case_count))
    fail("not one data line per case");
  fuzzing::check_data_lines(
      cases, t->tables,
      std::vector<std::string>(output.begin() + static_cast<long>(data_start), output.end()));
  return 0;
}
