/*
 * Opens small in-memory documents, moves to a chosen line, calls check_data_header or
 * rewind_and_skip, and reads one more line to see where the call left the document. No header
 * stage runs here, so each test sets header_line_count itself, to match the lines it has read or
 * wants passed over.
 */
#include "driver/data_position.h"

#include <gtest/gtest.h>

#include "testing/test_platform.h"

namespace kelvanto {
namespace {

std::string next_line(TestPlatform& t) { return next_document_line(*t.session.document); }

TEST(DataHeaderCheck, HeadersAreConsumedOtherLinesGivenBack) {
  struct Case {
    std::string first_line;
    bool is_header;
  };
  const std::vector<Case> cases = {
      {"begin data", true},
      {"Begin Data", true},
      {"Begin data", true},
      {"Begin Data and more", true},
      {"begin data.", true},
      {"BEGIN DATA", false},
      {" begin data", false},
      {"begin  data", false},
      {"begin dat", false},
      {"1 2 3", false},
      {"", false},
  };
  for (const Case& c : cases) {
    TestPlatform t;
    t.open_document("doc.txt", "variables\nx\n" + c.first_line + "\n7\n");
    next_line(t);
    next_line(t);
    t.tables.header_line_count = 2;
    check_data_header(*t.session.document, t.tables);
    EXPECT_EQ(t.tables.header_line_count, c.is_header ? 3 : 2) << c.first_line;
    EXPECT_EQ(next_line(t), c.is_header ? "7" : c.first_line) << c.first_line;
  }
}

TEST(DataHeaderCheck, EndOfTheDocumentIsAnEmptyDataSection) {
  TestPlatform t;
  t.open_document("doc.txt", "variables\nx\nbegin data\n");
  for (int i = 0; i < 3; ++i) next_line(t);
  // The loop has already read "begin data", so the check meets the end of the document and must
  // leave the count at 3.
  t.tables.header_line_count = 3;
  check_data_header(*t.session.document, t.tables);
  EXPECT_EQ(t.tables.header_line_count, 3);
  EXPECT_EQ(next_line(t), "<end>");
}

TEST(RewindAndSkip, LandsOnTheFirstDataLine) {
  TestPlatform t;
  t.open_document("doc.txt", "variables\nx, \ny\nbegin data\n1 2\n3 4\n");
  while (next_line(t) != "<end>") {
  }
  // Four lines, "begin data" being the fourth, so "1 2" comes next.
  t.tables.header_line_count = 4;
  rewind_and_skip(*t.session.document, t.tables);
  EXPECT_EQ(next_line(t), "1 2");
  // With a count of 0 nothing is skipped and only the rewind shows.
  t.tables.header_line_count = 0;
  rewind_and_skip(*t.session.document, t.tables);
  EXPECT_EQ(next_line(t), "variables");
}

}  // namespace
}  // namespace kelvanto
