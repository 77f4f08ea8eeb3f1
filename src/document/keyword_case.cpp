/*
 * Compares a line's opening characters with lower-case keywords, folding ASCII letters only, and
 * records the first match in the run tables.
 */
#include "document/keyword_case.h"

#include <cstddef>
#include <string_view>

namespace kelvanto {
namespace {

char lower(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

// Only text is folded, so keyword must already be lower case.
bool begins_in_any_case(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (std::size_t i = 0; i < keyword.size(); ++i)
    if (lower(text[i]) != keyword[i]) return false;
  return true;
}

}  // namespace

void note_keyword_in_other_case(RunTables& tables, const document_line& line, bool header_may_stand) {
  // Zero means nothing is noted yet; later matches leave the first in place.
  if (tables.keyword_case_line != 0) return;
  const std::string_view text = line.view();
  if (!begins_in_any_case(text, "begin data") &&
      !(header_may_stand && begins_in_any_case(text, "value label")))
    return;
  tables.keyword_case_line = tables.header_line_count;
  // end is one past the last non-blank column: 11 for "BEGIN DATA", which keeps 10 characters.
  const std::string_view shown = text.substr(0, static_cast<std::size_t>(line.end > 0 ? line.end - 1 : 0));
  tables.keyword_case_text = shown_text(shown);
}

}  // namespace kelvanto
