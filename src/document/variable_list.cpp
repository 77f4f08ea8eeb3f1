#include "document/variable_list.h"

namespace kelvanto {
namespace {

bool is_separator(char ch) { return ch == ' ' || ch == ',' || ch == '\t'; }

}  // namespace

void next_word(Name& word, const char* text, int limit, int& position, bool& no_word) {
  word = Name{};
  int count = 0;
  if (position == 0) position = 1;
  no_word = false;
  if (position >= limit) {
    ++position;
    no_word = true;
    return;
  }
  for (;;) {
    const char ch = text[position - 1];
    if (is_separator(ch)) {
      if (count > 0) return;
      if (++position >= limit) {
        no_word = true;
        return;
      }
      continue;
    }
    if (++count <= NAME_LENGTH) word[count] = ch;
    if (++position >= limit) return;
  }
}

// Not built yet: the variable list reader comes with the document header work.
void read_variable_list(Session&, RunTables&) {}

}  // namespace kelvanto
