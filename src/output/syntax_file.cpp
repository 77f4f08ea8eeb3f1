#include "output/syntax_file.h"

#include <array>
#include <set>

#include "output/dictionary_section.h"
#include "output/field_layout.h"

namespace kelvanto {
namespace {

bool is_control(unsigned char ch) { return ch < 0x20 || ch == 0x7f; }
bool is_ascii_letter(unsigned char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }
bool is_digit(unsigned char ch) { return ch >= '0' && ch <= '9'; }

// Bytes beyond ASCII are taken as they are: PSPP takes the letters of other scripts in
// names.
bool may_begin_name(unsigned char ch) { return is_ascii_letter(ch) || ch >= 0x80; }
bool may_continue_name(unsigned char ch) {
  return may_begin_name(ch) || is_digit(ch) || ch == '.' || ch == '_' || ch == '@' || ch == '#' || ch == '$';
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
  if (name.empty() || !may_begin_name(static_cast<unsigned char>(name.front()))) return false;
  for (char ch : name)
    if (!may_continue_name(static_cast<unsigned char>(ch))) return false;
  // A period at the end would end the command.
  return name.back() != '.' && !is_reserved(name);
}

// A name PSPP takes, made from one it does not: other characters become "_", a name
// that does not begin with a letter gets "v" in front, a final period becomes "_", and
// a reserved word gets "_" after it.
std::string made_pspp_name(std::string_view name) {
  std::string made;
  if (name.empty() || !may_begin_name(static_cast<unsigned char>(name.front()))) made = "v";
  for (char ch : name) made += may_continue_name(static_cast<unsigned char>(ch)) ? ch : '_';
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

OneBased<std::string> syntax_names(const RunTables& tables) {
  OneBased<std::string> names;
  names.assign(tables.variable_count, std::string());
  std::set<std::string> taken;  // in capitals
  // A name PSPP takes stays as it is, unless an earlier variable has it in other letter
  // case; the names made for the others then step around all of them.
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i]) continue;
    const std::string own = trimmed_right(tables.variable_names[i].view());
    if (is_pspp_name(own) && taken.insert(upper(own)).second) names[i] = own;
  }
  for (int i = 1; i <= tables.variable_count; ++i) {
    if (tables.is_dropped[i] || !names[i].empty()) continue;
    const std::string base = made_pspp_name(trimmed_right(tables.variable_names[i].view()));
    std::string name = base;
    for (int n = 2; !taken.insert(upper(name)).second; ++n) name = base + "_" + std::to_string(n);
    names[i] = name;
  }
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
  for (int i : kept) {
    const std::string own = trimmed_right(tables.variable_names[i].view());
    if (names[i] == own) continue;
    renamed.push_back(i);
    lines.push_back("* " + comment_text(variable_text(tables, i)) + " is named " + names[i] +
                    ": PSPP does not take its name, which is its variable label.");
    syntax.notes.push_back("the syntax file names " + variable_text(tables, i) + " " + names[i] +
                           ", a name PSPP takes; its own name is its variable label there");
  }
  const auto is_text = [&](int i) { return field_format(tables, i).width() > WIDEST_NUMBER_FIELD; };
  for (int i : kept) {
    if (!is_text(i)) continue;
    const bool labelled = tables.label_count[i] > 0;
    const std::string why = "its field of " + std::to_string(field_format(tables, i).width()) +
                            " columns is wider than PSPP reads as a number (" +
                            std::to_string(WIDEST_NUMBER_FIELD) + ")" +
                            (labelled ? ", and its value labels are left out" : "");
    lines.push_back("* " + comment_text(variable_text(tables, i)) + " is read as text: " + why + ".");
    syntax.notes.push_back("the syntax file reads " + variable_text(tables, i) + " as text: " + why);
  }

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

  std::vector<std::string> label_lines;
  for (int i : kept) {
    if (tables.label_count[i] <= 0 || is_text(i)) continue;
    label_lines.push_back("  /" + names[i]);
    const int first = tables.label_first[i];
    for (int slot = first; slot < first + tables.label_count[i]; ++slot)
      label_lines.push_back("    " + std::to_string(tables.label_codes[slot]) + " " +
                            syntax_string(trimmed_right(tables.label_texts[slot].view())));
  }
  if (!label_lines.empty()) {
    label_lines.back() += ".";
    lines.push_back("VALUE LABELS");
    lines.insert(lines.end(), label_lines.begin(), label_lines.end());
  }
  lines.push_back("EXECUTE.");
  lines.push_back("RESTORE.");
  return syntax;
}

}  // namespace kelvanto
