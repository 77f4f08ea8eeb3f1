/*
 * Checks that sort_labels puts a variable's labels in ascending code order inside that variable's
 * own block and leaves the rest of the tables as it was. lay_out fills the tables from a list of
 * blocks, sort_labels runs on them, and slots reads a range of slots back for comparison. The
 * first test also counts spinner steps and compares counts, first slots and total with a copy
 * taken before the sort; the second moves a block away from slot 1.
 */
#include "document/label_ordering.h"

#include <gtest/gtest.h>

#include "testing/label_test_support.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

// Lays blocks out one after another from slot 1; an empty block is a variable without
// labels.
void lay_out(RunTables& tables, const std::vector<std::vector<Label>>& blocks) {
  define_variables(tables, std::vector<std::string>(blocks.size(), "v"));
  int total = 0;
  for (const auto& block : blocks) total += static_cast<int>(block.size());
  // The slots must exist before the loop below writes codes and texts into them, so the sizes are
  // added up first.
  use_label_slots(tables, total);
  int slot = 0;
  for (int v = 1; v <= tables.variable_count; ++v) {
    const auto& block = blocks[static_cast<std::size_t>(v - 1)];
    tables.label_count[v] = static_cast<int>(block.size());
    // slot is the last slot filled so far, so a block starts one further on. With blocks of 2, 0
    // and 3 labels the first slots are 1, 0 and 3.
    tables.label_first[v] = block.empty() ? 0 : slot + 1;
    for (const Label& label : block) {
      ++slot;
      tables.label_codes[slot] = label.code;
      tables.label_texts[slot] = LabelText(label.text);
    }
  }
  tables.label_total = slot;
}

// Drops the blanks that pad a stored text. For a text of blanks alone the search gives npos, npos
// + 1 wraps to 0, and the result is an empty string.
std::vector<Label> slots(const RunTables& tables, int from, int to) {
  std::vector<Label> result;
  for (int k = from; k <= to; ++k) {
    std::string_view text = tables.label_texts[k].view();
    result.push_back({tables.label_codes[k], std::string(text.substr(0, text.find_last_not_of(' ') + 1))});
  }
  return result;
}

TEST(SortLabels, OrdersEachBlockByCodeKeepingEqualCodesInOrder) {
  struct Case {
    std::vector<std::vector<Label>> blocks;
    std::vector<Label> sorted;  // all slots in use, after the sort
    long spinner_steps;
  };
  for (const Case& c : std::vector<Case>{
           {{{{3, "c"}, {1, "a"}, {2, "b"}}}, {{1, "a"}, {2, "b"}, {3, "c"}}, 1 + 2},
           {{{{2, "b"}, {2, "a"}}}, {{2, "b"}, {2, "a"}}, 1 + 1},
           {{{{5, "e"}, {4, "d"}, {3, "c"}, {2, "b"}, {1, "a"}}},
            {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}},
            1 + 4},
           // Neighbouring blocks: the first block's last code is above the second's first.
           {{{{9, "i"}, {7, "g"}}, {}, {{8, "h"}, {1, "a"}, {-3, "m"}}, {{4, "d"}}},
            {{7, "g"}, {9, "i"}, {-3, "m"}, {1, "a"}, {8, "h"}, {4, "d"}},
            4 + 1 + 2 + 0},
       }) {
    TestPlatform t;
    lay_out(t.tables, c.blocks);
    const RunTables before = t.tables;
    sort_labels(t.header(), t.tables);
    EXPECT_EQ(slots(t.tables, 1, t.tables.label_total), c.sorted);
    EXPECT_EQ(t.events.steps, c.spinner_steps);
    for (int v = 1; v <= t.tables.variable_count; ++v) {
      EXPECT_EQ(t.tables.label_count[v], before.label_count[v]);
      EXPECT_EQ(t.tables.label_first[v], before.label_first[v]);
    }
    EXPECT_EQ(t.tables.label_total, before.label_total);
  }
}

TEST(SortLabels, SlotsOfNoVariableAreNotTouched) {
  TestPlatform t;
  lay_out(t.tables, {{{2, "b"}, {1, "a"}}});
  use_label_slots(t.tables, 3);
  // Slot 1 belongs to no variable (its list stored nothing); x holds slots 2 and 3.
  t.tables.label_codes[3] = 1;
  t.tables.label_texts[3] = LabelText("a");
  t.tables.label_codes[2] = 2;
  t.tables.label_texts[2] = LabelText("b");
  t.tables.label_codes[1] = 9;
  t.tables.label_texts[1] = LabelText("");
  // The count stays 2 from lay_out, so the block now covers slots 2 and 3. Code 9 in slot 1 is
  // above both, so a sort that started at slot 1 would move it.
  t.tables.label_first[1] = 2;
  t.tables.label_total = 3;
  sort_labels(t.header(), t.tables);
  EXPECT_EQ(slots(t.tables, 1, 3), (std::vector<Label>{{9, ""}, {1, "a"}, {2, "b"}}));
}

}  // namespace
}  // namespace kelvanto
