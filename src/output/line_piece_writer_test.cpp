#include "output/line_piece_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/run_errors.h"
#include "output/case_reader.h"
#include "output/data_shape.h"
#include "output/field_layout.h"
#include "testing/memory_files.h"
#include "testing/test_platform.h"
#include "testing/value_reference.h"

namespace kelvanto {
namespace {

// The tables of a census of text, its fields laid out, and its output lines by the
// rules, one whole line at a time.
struct Laid {
  RunTables tables;
  std::string lines;
};
Laid lay_out(const std::string& text, int variables, const std::vector<int>& dropped = {}) {
  Laid laid;
  RunTables& tables = laid.tables;
  std::vector<std::string> names;
  for (int v = 1; v <= variables; ++v) names.push_back("v" + std::to_string(v));
  define_variables(tables, names);
  for (int v : dropped) tables.is_dropped[v] = true;
  PerVariable widths, places, int_parts;
  widths.assign(variables, 0);
  places.assign(variables, 0);
  int_parts.assign(variables, 0);
  auto document = document_over(text);
  CaseRecord record;
  while (read_case(*document, variables, record, widths, places, int_parts)) ++tables.case_count;
  tables.max_width = widths;
  tables.max_decimals = places;
  lay_out_fields(tables);
  settle_field_kinds(tables);
  document->rewind();
  while (read_case(*document, variables, record, widths, places, int_parts)) {
    laid.lines += data_line_by_rules(tables, record) + "\r\n";
  }
  return laid;
}

// Values far wider than the pieces of the document and of the output: whole numbers
// and decimals with leading zeros, minus signs, missing values, short lines, dropped
// variables; every output line is the rules' line, and no piece is longer than asked.
TEST(LinePieceWriter, WritesTheRulesLinesInPiecesOfTheSizeAsked) {
  const std::string wide(300, '7');
  const struct {
    const char* what;
    std::string text;
    int variables;
    std::vector<int> dropped;
  } documents[] = {
      {"a wide whole number", wide + "\n1\n-" + wide + "\n^\n\n", 1, {}},
      {"wide decimals", "0000" + wide + "." + wide + " -1\n-.5 " + wide + "\n." + wide + ",3.25\n", 2, {}},
      {"leading zeros and zeros",
       std::string(200, '0') + " -" + std::string(90, '0') + ".0" + " 12\n0 0 0\n",
       3,
       {}},
      {"a dropped wide value between", "1 " + wide + " 2\n3 4 5 6 7\n^ 8 ^\n", 3, {2}},
      {"many values on a line",
       [] {
         std::string line;
         for (int v = 0; v < 120; ++v) line += std::to_string(v * 37 % 1000) + (v % 3 ? "." : "") + " x ";
         return line + "\n" + line.substr(0, 50) + "\n";
       }(),
       100,
       {5, 99}},
  };
  for (const auto& d : documents) {
    const Laid laid = lay_out(d.text, d.variables, d.dropped);
    const DataShape shape = data_shape(laid.tables);
    for (std::size_t buffer : {16u, 64u, 1u << 16})
      for (std::size_t piece_size : {1u, 7u, 4096u}) {
        SCOPED_TRACE(std::string(d.what) + ", document buffer " + std::to_string(buffer) + ", pieces of " +
                     std::to_string(piece_size));
        auto document = document_over(d.text, buffer);
        std::string written;
        std::size_t longest = 0;
        LinePieceWriter writer(shape, piece_size, [&](std::string_view piece) {
          written += piece;
          longest = std::max(longest, piece.size());
        });
        std::int64_t lines = 0;
        while (writer.write_next(*document)) ++lines;
        EXPECT_EQ(lines, laid.tables.case_count);
        EXPECT_EQ(written, laid.lines);
        EXPECT_LE(longest, piece_size);
      }
  }
}

// A document whose line reads otherwise the second time: the first reading is of one
// text, the second (after the step back) of another.
struct ChangingDocument final : DocumentFile {
  std::unique_ptr<DocumentFile> first, second;
  DocumentFile* reading;
  ChangingDocument(const std::string& before, const std::string& after)
      : first(document_over(before, 16)), second(document_over(after, 16)), reading(first.get()) {}
  bool start_line(LinePiece& piece) override { return reading->start_line(piece); }
  LinePiece next_piece() override { return reading->next_piece(); }
  void step_back() override { reading = second.get(); }
  void rewind() override { reading->rewind(); }
};

// Only a second reading that gives every value the text the first measured is written;
// any other is the changed document's error.
TEST(LinePieceWriter, ALineThatReadsOtherwiseTheSecondTimeIsAChangedDocument) {
  const std::string before = "12 -5 0.25 777777777777777777777 ^ 9";
  const struct {
    const char* what;
    std::string after;
    bool changed;
  } cases[] = {
      {"the same line", before, false},
      {"other digits of the same texts", "34 -6 0.75 777777777777777777778 ^ 1", false},
      {"a longer value", "123 -5 0.25 777777777777777777777 ^ 9", true},
      {"a minus lost", "12 55 0.25 777777777777777777777 ^ 9", true},
      {"a leading zero", "02 -5 0.25 777777777777777777777 ^ 9", true},
      {"a caret for a value", "^ -5 0.25 777777777777777777777 ^ 9", true},
      {"a value for a caret", "12 -5 0.25 777777777777777777777 1 9", true},
      {"a value less", "12 -5 0.25 777777777777777777777 ^", true},
      {"more decimals", "12 -5 0.255 77777777777777777777 ^ 9", true},
      {"an empty line", "", true},
  };
  const Laid laid = lay_out(before + "\n1 1 1.5 1234567890123456789012 1 99\n", 6);
  const DataShape shape = data_shape(laid.tables);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ChangingDocument document(before + "\n", c.after + "\n");
    std::string written;
    LinePieceWriter writer(shape, 5, [&](std::string_view piece) { written += piece; });
    if (c.changed) {
      EXPECT_THROW(writer.write_next(document), FatalError);
    } else {
      EXPECT_TRUE(writer.write_next(document));
      const Laid after = lay_out(c.after + "\n1 1 1.5 1234567890123456789012 1 99\n", 6);
      EXPECT_EQ(written, after.lines.substr(0, after.lines.find('\n') + 1));
    }
  }
}

}  // namespace
}  // namespace kelvanto
