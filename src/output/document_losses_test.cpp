#include "output/document_losses.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvanto {
namespace {

std::string first_of(const LossTally& tally, DataLossKind kind) {
  std::array<LossNote, DATA_LOSS_KINDS> notes;
  put_losses(tally, notes);
  return notes[kind].first;
}

// One line against each rule: how many places of each kind it holds, and the word
// shown for the first where the kind shows one.
TEST(DocumentLosses, EachRuleFindsItsPlacesInALine) {
  const struct {
    const char* line;
    int empty, letter, minus, quotes, zero;
    const char* shown;  // the first word of the one kind found (or of letter/minus/zero, in that order)
  } cases[] = {
      {"1 2 3 -4 .5 7. ^ ^4", 0, 0, 0, 0, 0, ""},
      {"0 0.5 -0 -05 .05 1.05 10 0 0", 0, 0, 0, 0, 0, ""},
      // Empty fields: two commas with only blanks or tabs between them, one count a line.
      {"2,,4,20240313", 1, 0, 0, 0, 0, ""},
      {"2, ,4 , \t ,5,,", 1, 0, 0, 0, 0, ""},
      {"2, x ,4", 0, 0, 0, 0, 0, ""},
      {",1, 2 ,3,", 0, 0, 0, 0, 0, ""},
      // Joined by letters: a digit, letters, then a digit or a sign.
      {"3.5e3", 0, 1, 0, 0, 0, "3.5e3"},
      {"a 12x4 1e-3 2E+5 7kg-2", 0, 4, 0, 0, 0, "12x4"},
      {"3rd call, x=3 y=4, 5 m, 6m 4, id12", 0, 0, 0, 0, 0, ""},
      {"x12y4z9", 0, 1, 0, 0, 0, "x12y4z9"},
      {"3.x5 3_x4", 0, 0, 0, 0, 0, ""},
      // Joined by a minus: a digit, a minus and a digit; one count a word.
      {"2024-03-16 10-20", 0, 0, 2, 0, 0, "2024-03-16"},
      {"5 -3 5.-3 1-.5 -3-", 0, 0, 0, 0, 0, ""},
      // Quotes in the data: one count a line.
      {"\"1,250.75\" 'a' \"", 0, 0, 0, 1, 0, ""},
      {"it's 4", 0, 0, 0, 1, 0, ""},
      // Leading zeros: a whole number of two or more digits that begins with 0.
      {"01234", 0, 0, 0, 0, 1, "01234"},
      {"00 007 x01 ^012 0123-4 012^", 0, 0, 1, 0, 6, "00"},
      {"0.5 00.5 01. 1.2.03 -012 2024-03", 0, 0, 1, 0, 0, "2024-03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    LossTally tally;
    check_line_losses(c.line, 7, tally);
    EXPECT_EQ(tally.kinds[EMPTY_FIELD].count, c.empty);
    EXPECT_EQ(tally.kinds[JOINED_BY_LETTER].count, c.letter);
    EXPECT_EQ(tally.kinds[JOINED_BY_MINUS].count, c.minus);
    EXPECT_EQ(tally.kinds[QUOTES].count, c.quotes);
    EXPECT_EQ(tally.kinds[LEADING_ZERO].count, c.zero);
    for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
      if (tally.kinds[kind].count > 0) {
        EXPECT_EQ(tally.kinds[kind].first_line, 7);
      }
    }
    const DataLossKind shown_kind = c.letter > 0  ? JOINED_BY_LETTER
                                    : c.zero > 0  ? LEADING_ZERO
                                    : c.minus > 0 ? JOINED_BY_MINUS
                                                  : EMPTY_FIELD;
    EXPECT_EQ(first_of(tally, shown_kind), c.shown);
  }
}

// A line that comes in pieces is checked as the whole line is, wherever it is cut.
TEST(DocumentLosses, ALineInPiecesGivesTheWholeLinesResult) {
  const std::string line = "1, ,2 3.5e3 'x' 2024-03-16 0123 " + std::string(60, '7') + "x5 9";
  LossTally whole;
  check_line_losses(line, 3, whole);
  ASSERT_EQ(whole.kinds[JOINED_BY_LETTER].count, 2);
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    SCOPED_TRACE(cut);
    LossTally pieces;
    LineLossCheck check;
    check.start_line(3);
    check.take(std::string_view(line).substr(0, cut), pieces);
    check.take(std::string_view(line).substr(cut), pieces);
    check.end_line(pieces);
    for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
      EXPECT_EQ(pieces.kinds[kind].count, whole.kinds[kind].count);
      EXPECT_EQ(first_of(pieces, static_cast<DataLossKind>(kind)),
                first_of(whole, static_cast<DataLossKind>(kind)));
    }
  }
}

TEST(DocumentLosses, ALongWordIsShownByItsStart) {
  LossTally tally;
  check_line_losses(std::string(50, '1') + "e5", 1, tally);
  EXPECT_EQ(first_of(tally, JOINED_BY_LETTER), std::string(SHOWN_LENGTH, '1') + "...");
}

// Tallies of blocks taken in document order: the first place of a kind is the first by
// line, whichever block holds it.
TEST(DocumentLosses, TalliesAddUpInDocumentOrder) {
  LossTally first_block, second_block, third_block;
  check_line_losses("1 2", 1, first_block);
  check_line_losses("1 2,,3", 2, first_block);
  check_line_losses("3e4", 1, second_block);
  check_line_losses("4,,5 6x7", 2, third_block);
  LossTally all;
  add_later_tally(all, first_block, 0);
  add_later_tally(all, second_block, 2);
  add_later_tally(all, third_block, 5);
  EXPECT_EQ(all.kinds[EMPTY_FIELD].count, 2);
  EXPECT_EQ(all.kinds[EMPTY_FIELD].first_line, 2);
  EXPECT_EQ(all.kinds[JOINED_BY_LETTER].count, 2);
  EXPECT_EQ(all.kinds[JOINED_BY_LETTER].first_line, 3);
  EXPECT_EQ(first_of(all, JOINED_BY_LETTER), "3e4");
  EXPECT_EQ(all.kinds[QUOTES].count, 0);
}

}  // namespace
}  // namespace kelvanto
