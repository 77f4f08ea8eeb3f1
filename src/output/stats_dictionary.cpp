/*
 * Turns a run's tables into the description of a .sav or .dta file: the kept variables' names,
 * labels, print formats, field positions and value labels. stats_dictionary first asks for all
 * names at once, from syntax_names or stata_names, then walks the variables in table order. On
 * that walk it gathers what the format cannot take as given, and the gathered lists become the
 * notes at the end. parse_missing_codes works apart from this, on the text of the --missing option
 * alone.
 */
#include "output/stats_dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_set>

#include "base/utf8.h"
#include "output/field_layout.h"
#include "output/syntax_file.h"

namespace kelvanto {
namespace {

// Cuts blanks only, so a tab at the end stays; a text of nothing but blanks comes back empty.
std::string trimmed_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// The ranges are spelled out so that the answer does not hang on the locale, and a byte beyond
// ASCII is never a letter or digit.
bool is_ascii_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

inline constexpr std::size_t STATA_NAME_LENGTH = 32;

// The words Stata keeps for itself, and str1 to str2045.
bool is_stata_reserved(std::string_view name) {
  // Built once, at the first call; std::less<> lets a string_view be looked up without making a
  // string of it.
  static const std::set<std::string, std::less<>> reserved = {
      "_all", "_b", "byte", "_coef", "_cons", "double", "float", "if",   "in",    "int", "long",
      "_n",   "_N", "_pi",  "_pred", "_rc",   "_se",    "_skip", "strL", "using", "with"};
  if (reserved.count(name) > 0) return true;
  // "str" alone is an ordinary name, and so is one with a zero after it, such as str0. More than 7
  // characters would mean five digits or more, beyond 2045 in any case, so number below stays at
  // 9999 or less and cannot overflow.
  if (!name.starts_with("str") || name.size() == 3 || name.size() > 7 || name[3] == '0') return false;
  int number = 0;
  for (char ch : name.substr(3)) {
    if (!is_digit(ch)) return false;
    number = number * 10 + (ch - '0');
  }
  return number <= 2045;
}

bool is_stata_name(std::string_view name) {
  // The size is in bytes, which equals characters for every name that passes, as the checks below
  // let only ASCII through.
  if (name.empty() || name.size() > STATA_NAME_LENGTH) return false;
  if (!is_ascii_letter(name[0]) && name[0] != '_') return false;
  for (char ch : name)
    if (!is_ascii_letter(ch) && !is_digit(ch) && ch != '_') return false;
  return !is_stata_reserved(name);
}

// A Stata name made from one Stata does not take: every other character becomes "_"
// (a UTF-8 character as one, any other byte as one), an empty name or one that begins
// with a digit gets "v" in front, the name is cut to 32 characters, and a reserved word
// gets "_" after it.
std::string made_stata_name(std::string_view name) {
  std::string made;
  for (std::size_t at = 0; at < name.size();) {
    const char ch = name[at];
    if (is_ascii_letter(ch) || is_digit(ch) || ch == '_') {
      made += ch;
      ++at;
    } else {
      made += '_';
      // A whole character is skipped at once, so that "na\xc3\xafve" gives "na_ve" and not
      // "na__ve"; where no character can be read, one byte is skipped.
      const auto character = utf8_character(name, at);
      at += character ? character->length : 1;
    }
  }
  // The "v" goes in before the cut, or a name of 32 characters that begins with a digit would end
  // up with 33. By now the name is all ASCII, so the cut cannot split a character.
  if (made.empty() || is_digit(made[0])) made = "v" + made;
  if (made.size() > STATA_NAME_LENGTH) made.resize(STATA_NAME_LENGTH);
  if (is_stata_reserved(made)) made = made.size() < STATA_NAME_LENGTH ? made + "_" : "v" + made.substr(1);
  return made;
}

// The name with "_2", "_3", ... at its end, cut first so that it stays within limit.
std::string numbered(const std::string& base, int n, std::size_t limit) {
  const std::string suffix = "_" + std::to_string(n);
  // The suffix must be shorter than limit, since the subtraction is unsigned. With a limit of 32,
  // a base of 32 characters keeps 30 before "_2" and 29 before "_10".
  return base.substr(0, std::min(base.size(), limit - suffix.size())) + suffix;
}

// A text cut to at most bytes bytes, never inside a UTF-8 character.
std::string cut_to(std::string text, std::size_t bytes) {
  text.resize(utf8_cut(text, bytes));
  return text;
}

// "1 variable" or "3 variables".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::string variable_place(const RunTables& tables, int variable) {
  return "variable " + std::to_string(variable) + " (" +
         trimmed_right(tables.variable_names[variable].view()) + ")";
}

std::string parse_missing_codes(std::string_view text, std::vector<MissingCode>& codes) {
  // Codes from an earlier call go first. After a fault codes may still hold those read before it,
  // so a caller has to look at the returned text before using them.
  codes.clear();
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma the count is npos, which takes the rest of the text. After a comma
    // at the very end the rest is empty, and so "-9," is refused below for having no digits.
    const std::string_view code = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    // A number as the data section writes one: a sign, digits, perhaps a point and
    // more digits.
    std::size_t at = code.starts_with('-') ? 1 : 0;
    // Digits are counted apart from the position, so that "-" and "." fail though every character
    // in them is allowed, while ".5" and "5." pass.
    std::size_t digits = 0;
    bool point = false;
    for (; at < code.size(); ++at) {
      if (is_digit(code[at])) {
        ++digits;
      } else if (code[at] == '.' && !point) {
        point = true;
      } else {
        break;
      }
    }
    if (digits == 0 || at != code.size())
      return "--missing takes numbers separated by commas, not " + std::string(text);
    MissingCode parsed{std::string(code), 0};
    // strtod needs a terminated string, so it reads the copy in parsed and not the view.
    parsed.value = std::strtod(parsed.text.c_str(), nullptr);
    // Values are compared, not texts: -9 and -9.0 are the same code.
    for (const MissingCode& earlier : codes)
      if (earlier.value == parsed.value) return "--missing gives the code " + parsed.text + " twice";
    codes.push_back(parsed);
    // Checked after each code is added, so the fourth one ends the reading and nothing after it is
    // looked at.
    if (codes.size() > static_cast<std::size_t>(MAX_MISSING_CODES))
      return "--missing takes at most " + std::to_string(MAX_MISSING_CODES) +
             " codes, as PSPP takes three missing values for a variable";
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
}

OneBased<std::string> stata_names(const RunTables& tables) {
  OneBased<std::string> names;
  names.assign(tables.variable_count, std::string());
  std::unordered_set<std::string> taken;  // Stata tells letter case apart
  // Names that Stata takes as they stand are given out first, for all variables, so that a made
  // name never pushes out a later variable's own. For "a-b" followed by "a_b", the second keeps
  // a_b and the first becomes a_b_2.
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    const std::string own = trimmed_right(tables.variable_names[i].view());
    // The name is entered in taken only if it is valid. The second of two equal names stays empty
    // here and gets a number in the next loop.
    if (is_stata_name(own) && taken.insert(own).second) names[i] = own;
  }
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i] || !names[i].empty()) continue;
    const std::string base = made_stata_name(trimmed_right(tables.variable_names[i].view()));
    std::string name = base;
    // Each try starts again from base, so the suffixes do not pile up: a_b_2 is followed by a_b_3,
    // not by a_b_2_3.
    for (int n = 2; !taken.insert(name).second; ++n) name = numbered(base, n, STATA_NAME_LENGTH);
    names[i] = name;
  }
  return names;
}

StatsDictionary stats_dictionary(const RunTables& tables, StatsFormat format, std::string_view document_name,
                                 std::string_view date) {
  const bool sav = format == StatsFormat::sav;
  StatsDictionary dictionary;
  dictionary.format = format;
  const std::string file_name = sav ? "the SPSS file" : "the Stata file";
  const OneBased<std::string> names = sav ? syntax_names(tables) : stata_names(tables);

  // Both hold variable numbers in table order, so front() is the first place that a note names.
  std::vector<int> renamed, narrowed;
  std::vector<std::pair<int, int>> codes_left_out;  // variable, code
  for (int i = 1; i <= tables.variable_count; ++i) {
    // Dropped variables leave no entry, so a position in dictionary.variables is not the
    // variable's number less one; number keeps the link to the tables.
    if (tables.is_dropped[i]) continue;
    StatsVariable variable;
    variable.number = i;
    variable.name = names[i];
    const std::string own = trimmed_right(tables.variable_names[i].view());
    if (variable.name != own) {
      variable.label = own;
      renamed.push_back(i);
    }
    const FieldFormat field = field_format(tables, i);
    // Columns count from 1 in the field's format and from 0 here: a field in columns 5 to 12 has
    // field_start 4 and width 8.
    variable.field_start = field.start_col - 1;
    variable.field_width = field.width();
    variable.field_decimals = field.decimals;
    dictionary.line_width = std::max(dictionary.line_width, field.end_col);
    if (sav) {
      const int width = std::min(field.width(), SPSS_WIDEST_FORMAT);
      // The decimals are held below the width already cut, so the width has to be settled first. A
      // field of 49 columns with 2 decimals gives F40.2.
      const int decimals = std::min({field.decimals, SPSS_MOST_DECIMALS, width - 1});
      if (width != field.width() || decimals != field.decimals) narrowed.push_back(i);
      variable.print_format = "F" + std::to_string(width) + "." + std::to_string(decimals);
    } else {
      variable.print_format =
          "%" + std::to_string(field.width()) + "." + std::to_string(field.decimals) + "f";
    }
    std::set<int> codes;
    const int first = tables.label_first[i];
    for (int slot = first; slot < first + tables.label_count[i]; ++slot) {
      const int code = tables.label_codes[slot];
      // Comes before the range check, so that a code Stata cannot hold is counted once even when
      // it is labelled twice.
      if (!codes.insert(code).second) continue;  // the first label of a code is its label
      // The limits are long long, so code is widened for the comparison; the smallest int,
      // -2147483648, falls just outside them.
      if (!sav && (code < STATA_SMALLEST_CODE || code > STATA_LARGEST_CODE)) {
        codes_left_out.emplace_back(i, code);
        continue;
      }
      variable.labels.emplace_back(code, trimmed_right(tables.label_texts[slot].view()));
    }
    dictionary.variables.push_back(std::move(variable));
  }

  const std::string label = "kelvanto: " + std::string(document_name) + ", " + std::string(date);
  dictionary.file_label = cut_to(label, sav ? SPSS_FILE_LABEL_BYTES : STATA_FILE_LABEL_BYTES);

  // The notes keep a fixed order: names, print formats, value labels, file label.
  std::vector<std::string>& notes = dictionary.notes;
  if (!renamed.empty()) {
    const int i = renamed.front();
    notes.push_back(file_name + " renames " + counted(renamed.size(), "variable", "variables") + " (first " +
                    variable_place(tables, i) + ", named " + names[i] + "): " + (sav ? "PSPP" : "Stata") +
                    (renamed.size() == 1 ? " does not take its name; it keeps its own name"
                                         : " does not take their names; each keeps its own name") +
                    " as its variable label there");
  }
  if (!narrowed.empty()) {
    const int i = narrowed.front();
    // Searched by number because dropped variables shift the positions. The search always finds
    // one, as each number in narrowed was noted while its variable was being added.
    const auto shown = std::find_if(dictionary.variables.begin(), dictionary.variables.end(),
                                    [&](const StatsVariable& v) { return v.number == i; });
    notes.push_back(file_name + " shows " + counted(narrowed.size(), "variable", "variables") +
                    " with a narrower print format than the field (first " + variable_place(tables, i) +
                    ", " + shown->print_format + " for a field of " + std::to_string(shown->field_width) +
                    " columns with " + std::to_string(field_format(tables, i).decimals) +
                    " decimals); the values are stored whole");
  }
  if (!codes_left_out.empty()) {
    const auto [i, code] = codes_left_out.front();
    notes.push_back(file_name + " leaves out " +
                    counted(codes_left_out.size(), "value label", "value labels") +
                    " whose code Stata cannot hold (first code " + std::to_string(code) + " of " +
                    variable_place(tables, i) + "; Stata's labelled codes run from " +
                    std::to_string(STATA_SMALLEST_CODE) + " to " + std::to_string(STATA_LARGEST_CODE) + ")");
  }
  // label is still uncut, so a difference in size means that cut_to took something off.
  if (label.size() != dictionary.file_label.size())
    notes.push_back(file_name + "'s label is cut to " + std::to_string(dictionary.file_label.size()) +
                    " bytes, as the format holds no more: " + dictionary.file_label);
  return dictionary;
}

}  // namespace kelvanto
