#include "output/syntax_file.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "base/utf8.h"
#include "output/dictionary_section.h"
#include "output/field_layout.h"

namespace kelvanto {
namespace {

bool is_control(unsigned char ch) { return ch < 0x20 || ch == 0x7f; }

// What a character may be in a PSPP name: PSPP takes letters, marks and symbols of any
// script, but no punctuation or blank of any script. Beyond ASCII only the letters of
// the common scripts, known here by their ranges, are taken; any other character
// (punctuation such as a middle dot or a dash, and bytes that are no UTF-8) is treated
// as one PSPP might refuse, so that the syntax never fails on a name.
enum class NameCharacter { begins, continues, other };

struct Character {
  std::size_t length = 1;
  NameCharacter kind = NameCharacter::other;
};

bool is_known_letter(char32_t c) {
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  if (c >= 0xC0 && c <= 0x2FF) return c != 0xD7 && c != 0xF7;     // Latin
  if (c >= 0x370 && c <= 0x3FF) return c != 0x37E && c != 0x387;  // Greek, less its punctuation
  const struct {
    char32_t first, last;
  } ranges[] = {
      {0x400, 0x482},   {0x48A, 0x52F},    // Cyrillic
      {0x5D0, 0x5EA},   {0x620, 0x64A},    // Hebrew and Arabic letters
      {0x3041, 0x3096}, {0x30A1, 0x30FA},  // kana
      {0x4E00, 0x9FFF}, {0xAC00, 0xD7A3},  // CJK ideographs, Hangul syllables
  };
  for (const auto& range : ranges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

bool is_known_mark(char32_t c) { return (c >= 0x300 && c <= 0x36F) || (c >= 0x483 && c <= 0x489); }

Character name_character(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    const bool other_part = (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' || byte == '@' ||
                            byte == '#' || byte == '$';
    return {1, letter ? NameCharacter::begins : other_part ? NameCharacter::continues : NameCharacter::other};
  }
  // A UTF-8 character of two to four bytes; a byte that begins none is one character.
  const auto character = utf8_character(text, at);
  if (!character) return {};
  if (is_known_letter(character->code)) return {character->length, NameCharacter::begins};
  if (is_known_mark(character->code)) return {character->length, NameCharacter::continues};
  return {character->length, NameCharacter::other};
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& ch : result)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return result;
}

// The words PSPP keeps for itself; none of them may name a variable.
bool is_reserved(std::string_view name) {
  static const std::set<std::string, std::less<>> reserved = {"ALL", "AND", "BY",  "EQ", "GE", "GT",  "LE",
                                                              "LT",  "NE",  "NOT", "OR", "TO", "WITH"};
  return reserved.count(upper(name)) > 0;
}

bool is_pspp_name(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const Character character = name_character(name, at);
    if (character.kind == NameCharacter::other || (at == 0 && character.kind != NameCharacter::begins))
      return false;
    at += character.length;
  }
  // A period at the end would end the command.
  return !name.empty() && name.back() != '.' && !is_reserved(name);
}

// A name PSPP takes, made from one it does not: every other character becomes "_", a
// name that does not begin with a letter gets "v" in front, a final period becomes "_",
// and a reserved word gets "_" after it.
std::string made_pspp_name(std::string_view name) {
  std::string made;
  if (name.empty() || name_character(name, 0).kind != NameCharacter::begins) made = "v";
  for (std::size_t at = 0; at < name.size();) {
    const Character character = name_character(name, at);
    if (character.kind == NameCharacter::other)
      made += '_';
    else
      made += name.substr(at, character.length);
    at += character.length;
  }
  if (made.back() == '.') made.back() = '_';
  if (is_reserved(made)) made += '_';
  return made;
}

std::string trimmed_right(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// A comment holds no control character: a line break would end it.
std::string comment_text(std::string_view text) {
  std::string result(text);
  for (char& ch : result)
    if (is_control(static_cast<unsigned char>(ch))) ch = '?';
  return result;
}

std::string variable_text(const RunTables& tables, int variable) {
  return "variable " + std::to_string(variable) + " (" +
         trimmed_right(tables.variable_names[variable].view()) + ")";
}

// The variables of one kind of note, for the line on standard error that counts them
// and names the first.
struct NotedVariables {
  std::int64_t count = 0;
  int first = 0;
  std::string first_detail;  // what the note says of the first, after its name
  bool any_labelled = false;

  void add(int variable, const std::string& detail) {
    if (count++ == 0) {
      first = variable;
      first_detail = detail;
    }
  }
  // "3 variables" and "(first: variable 2, x, detail)"; for one variable, "1 variable"
  // and "(variable 2, x, detail)".
  std::string counted() const { return std::to_string(count) + (count == 1 ? " variable" : " variables"); }
  std::string first_text(const RunTables& tables) const {
    return std::string("(") + (count == 1 ? "" : "first: ") + "variable " + std::to_string(first) + ", " +
           trimmed_right(tables.variable_names[first].view()) + first_detail + ")";
  }
};

}  // namespace

std::string syntax_string(std::string_view text) {
  bool has_control = false;
  for (char ch : text) has_control = has_control || is_control(static_cast<unsigned char>(ch));
  if (has_control) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex = "X'";
    for (char ch : text) {
      const auto byte = static_cast<unsigned char>(ch);
      hex += digits[byte >> 4];
      hex += digits[byte & 0xf];
    }
    return hex + "'";
  }
  std::string quoted = "'";
  for (char ch : text) {
    quoted += ch;
    if (ch == '\'') quoted += '\'';
  }
  return quoted + "'";
}

OneBased<std::string> syntax_names(const RunTables& tables, std::int64_t* names_tried) {
  OneBased<std::string> names;
  names.assign(tables.variable_count, std::string());
  std::unordered_set<std::string> taken;  // in capitals
  std::int64_t tried = 0;
  // A name PSPP takes stays as it is, unless an earlier variable has it in other letter
  // case; the names made for the others then step around all of them.
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    const std::string own = trimmed_right(tables.variable_names[i].view());
    if (!is_pspp_name(own)) continue;
    ++tried;
    if (taken.insert(upper(own)).second) names[i] = own;
  }
  // A made name is the first of base, base_2, base_3, ... that no variable has taken.
  // Names are only ever taken, so the ones a base was refused stay refused: each base
  // (in capitals, as names are compared) goes on from the number after the last it was
  // given, and every name is tried at most once for each base it could come from.
  std::unordered_map<std::string, int> next_number;  // absent: the base itself is untried
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i] || !names[i].empty()) continue;
    const std::string base = made_pspp_name(trimmed_right(tables.variable_names[i].view()));
    const std::string key = upper(base);
    const auto [next, untried] = next_number.try_emplace(key, 2);
    if (untried) {
      ++tried;
      if (taken.insert(key).second) {
        names[i] = base;
        continue;
      }
    }
    for (int& n = next->second;; ++n) {
      ++tried;
      const std::string suffix = "_" + std::to_string(n);
      if (taken.insert(key + suffix).second) {
        names[i] = base + suffix;
        ++n;
        break;
      }
    }
  }
  if (names_tried != nullptr) *names_tried = tried;
  return names;
}

SyntaxFile syntax_file(const RunTables& tables, const SyntaxFacts& facts) {
  SyntaxFile syntax;
  std::vector<std::string>& lines = syntax.lines;
  lines.push_back("* PSPP syntax written by kelvanto on " + comment_text(facts.date) +
                  ": reads the conversion of " + comment_text(facts.document_name) + ".");
  const OneBased<std::string> names = syntax_names(tables);

  std::vector<int> kept;
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) kept.push_back(i);
  if (kept.empty()) {
    lines.push_back("* The output holds no variables: there is nothing to read.");
    return syntax;
  }

  // What differs from the dictionary is said in the syntax itself and on standard error.
  std::vector<int> renamed;
  NotedVariables renamed_notes;
  for (int i : kept) {
    const std::string own = trimmed_right(tables.variable_names[i].view());
    if (names[i] == own) continue;
    renamed.push_back(i);
    const std::string why = is_pspp_name(own) ? "an earlier variable has its name in other letter case"
                                              : "PSPP does not take its name";
    lines.push_back("* " + comment_text(variable_text(tables, i)) + " is named " + names[i] + ": " + why +
                    "; its own name is its variable label.");
    renamed_notes.add(i, " as " + names[i]);
  }
  if (renamed_notes.count > 0) {
    const bool one = renamed_notes.count == 1;
    syntax.notes.push_back(
        "the syntax file renames " + renamed_notes.counted() + " that PSPP would not take " +
        renamed_notes.first_text(tables) +
        (one ? "; its own name is its variable label" : "; their own names are their variable labels"));
  }
  const auto is_text = [&](int i) { return field_format(tables, i).width() > WIDEST_NUMBER_FIELD; };
  NotedVariables text_notes;
  for (int i : kept) {
    if (!is_text(i)) continue;
    const bool labelled = tables.label_count[i] > 0;
    const std::string columns = std::to_string(field_format(tables, i).width());
    const std::string why = "its field of " + columns + " columns is wider than PSPP reads as a number (" +
                            std::to_string(WIDEST_NUMBER_FIELD) + ")" +
                            (labelled ? ", and its value labels are left out" : "");
    lines.push_back("* " + comment_text(variable_text(tables, i)) + " is read as text: " + why + ".");
    text_notes.add(i, ", a field of " + columns + " columns");
    text_notes.any_labelled = text_notes.any_labelled || labelled;
  }
  if (text_notes.count > 0) {
    const bool one = text_notes.count == 1;
    syntax.notes.push_back("the syntax file reads " + text_notes.counted() +
                           " as text, since PSPP reads numbers from fields of at most " +
                           std::to_string(WIDEST_NUMBER_FIELD) + " columns " + text_notes.first_text(tables) +
                           (!text_notes.any_labelled ? ""
                            : one                    ? "; its value labels are left out"
                                                     : "; the value labels of such variables are left out"));
  }

  // PSPP holds numbers as doubles, exact to 15 significant digits; a field with room for
  // more (an identifier of 18 digits, say) may be read rounded.
  NotedVariables rounded_notes;
  for (int i : kept) {
    const FieldFormat format = field_format(tables, i);
    const int digits = format.width() - 1 - (format.decimals > 0 ? 1 : 0);
    if (is_text(i) || digits <= EXACT_DIGITS) continue;
    const std::string characters = std::to_string(format.width() - 1);
    const std::string why = "its field holds values of up to " + characters +
                            " characters, and PSPP holds numbers exactly to " + std::to_string(EXACT_DIGITS) +
                            " digits: values of more digits are read rounded";
    lines.push_back("* " + comment_text(variable_text(tables, i)) + ": " + why + ".");
    rounded_notes.add(i, ", values of up to " + characters + " characters");
  }
  if (rounded_notes.count > 0)
    syntax.notes.push_back("in the syntax file, " + rounded_notes.counted() +
                           (rounded_notes.count == 1 ? " has a field" : " have fields") +
                           " with room for more than " + std::to_string(EXACT_DIGITS) +
                           " digits, which PSPP holds exactly: values of more digits are read rounded " +
                           rounded_notes.first_text(tables));

  // PSPP takes one label per code: a code labelled more than once keeps its first label.
  std::vector<std::string> label_lines;
  NotedVariables repeated_notes;
  for (int i : kept) {
    if (tables.label_count[i] <= 0 || is_text(i)) continue;
    label_lines.push_back("  /" + names[i]);
    std::set<int> codes;
    std::vector<int> repeated;
    const int first = tables.label_first[i];
    for (int slot = first; slot < first + tables.label_count[i]; ++slot) {
      const int code = tables.label_codes[slot];
      if (!codes.insert(code).second) {
        if (std::find(repeated.begin(), repeated.end(), code) == repeated.end()) repeated.push_back(code);
        continue;
      }
      label_lines.push_back("    " + std::to_string(code) + " " +
                            syntax_string(trimmed_right(tables.label_texts[slot].view())));
    }
    if (repeated.empty()) continue;
    std::string which;
    for (int code : repeated) which += (which.empty() ? "" : ", ") + std::to_string(code);
    const bool one = repeated.size() == 1;
    const std::string why = (one ? "code " : "codes ") + which + (one ? " has" : " have") +
                            " more than one label in the dictionary; the syntax gives " +
                            (one ? "it" : "each") + " the first, as PSPP takes one label per code";
    lines.push_back("* " + comment_text(variable_text(tables, i)) + ": " + why + ".");
    repeated_notes.add(i, (one ? ", code " : ", codes ") + which);
  }
  if (repeated_notes.count > 0)
    syntax.notes.push_back(
        "in the syntax file, " + repeated_notes.counted() +
        (repeated_notes.count == 1 ? " has codes" : " have codes") +
        " of more than one label in the dictionary; the syntax gives each such code its first "
        "label, as PSPP takes one label per code " +
        repeated_notes.first_text(tables));

  // Blank fields are missing values whatever the session's setting; the data are read
  // before the setting is given back.
  lines.push_back("* Blank fields are read as missing values.");
  lines.push_back("PRESERVE.");
  lines.push_back("SET BLANKS=SYSMIS.");
  lines.push_back("DATA LIST FILE=" + syntax_string(facts.data_file) +
                  " FIXED RECORDS=1 SKIP=" + std::to_string(dictionary_line_count(tables)));
  for (std::size_t k = 0; k < kept.size(); ++k) {
    const int i = kept[k];
    const FieldFormat format = field_format(tables, i);
    const std::string kind = is_text(i) ? "(A)" : "(" + std::to_string(format.decimals) + ")";
    lines.push_back(std::string(k == 0 ? "  /" : "   ") + names[i] + " " + std::to_string(format.start_col) +
                    "-" + std::to_string(format.end_col) + " " + kind + (k + 1 == kept.size() ? "." : ""));
  }

  if (!renamed.empty()) {
    lines.push_back("VARIABLE LABELS");
    for (std::size_t k = 0; k < renamed.size(); ++k) {
      const int i = renamed[k];
      lines.push_back(std::string(k == 0 ? "  " : "  /") + names[i] + " " +
                      syntax_string(trimmed_right(tables.variable_names[i].view())) +
                      (k + 1 == renamed.size() ? "." : ""));
    }
  }

  if (!label_lines.empty()) {
    label_lines.back() += ".";
    lines.push_back("VALUE LABELS");
    lines.insert(lines.end(), label_lines.begin(), label_lines.end());
  }
  std::vector<int> numeric;
  for (int i : kept)
    if (!is_text(i)) numeric.push_back(i);
  if (!facts.missing_codes.empty() && !numeric.empty()) {
    std::string codes;
    for (const std::string& code : facts.missing_codes) codes += (codes.empty() ? "" : ", ") + code;
    lines.push_back("MISSING VALUES");
    for (int i : numeric) lines.push_back("  " + names[i]);
    lines.back() += " (" + codes + ").";
  }
  lines.push_back("EXECUTE.");
  lines.push_back("RESTORE.");
  return syntax;
}

}  // namespace kelvanto
