// A whole run with --syntax on an arbitrary document, as the whole-run fuzzer makes it:
// the document before the first NUL byte, console answers after it. When the run
// completes, the syntax file is read here on its own and compared with the output
// file's dictionary and the format text on the screen: every field at the columns of
// its layout line, with the decimals of its format, under a name PSPP takes and no other
// field has (letter case aside), a renamed variable labelled with its own name, the
// label blocks quoted so that they read back to the dictionary's texts, SKIP landing on
// the first data line, a code labelled twice with its first label, and no control
// character anywhere.
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conversion_checks.h"
#include "reused_platform.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

struct Label {
  long long code;
  std::string text;
  bool operator==(const Label&) const = default;
};

struct DictionaryEntry {
  std::string name;
  int start = 0, end = 0;
  std::vector<Label> labels;
};

std::string trimmed_right(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The dictionary as the output file has it: the layout lines (name in columns 1 to 15,
// then "(start-end)" from column 18) and the label blocks between "/" lines.
std::vector<DictionaryEntry> read_dictionary(const std::vector<std::string>& lines, std::size_t& begin_data) {
  std::vector<DictionaryEntry> entries;
  std::size_t i = 0;
  for (; i < lines.size() && lines[i] != "begin data"; ++i) {
    const std::string& line = lines[i];
    if (line == "/") {
      if (entries.empty()) fail("a label block before any layout line");
      for (++i; i < lines.size() && lines[i] != "/"; ++i) {
        const std::string& label = lines[i];
        const std::size_t code_start = label.find_first_not_of(' ');
        const std::size_t blank = label.find(' ', code_start);
        if (code_start == std::string::npos || blank == std::string::npos)
          fail("a label line without its text");
        entries.back().labels.push_back(
            {std::strtoll(label.substr(code_start, blank - code_start).c_str(), nullptr, 10),
             trimmed_right(label.substr(blank + 1))});
      }
      continue;
    }
    if (line.size() < 22 || line[17] != '(' || line.back() != ')') fail("a layout line of another shape");
    DictionaryEntry entry;
    entry.name = trimmed_right(line.substr(0, 15));
    entry.start = std::atoi(line.c_str() + 18);
    entry.end = std::atoi(line.c_str() + line.find('-', 18) + 1);
    entries.push_back(entry);
  }
  if (i == lines.size()) fail("no begin-data line");
  begin_data = i;
  return entries;
}

// A PSPP string at text[at]: 'x''y' or X'hex'. Moves at past it.
std::string read_string(const std::string& text, std::size_t& at) {
  std::string value;
  if (text.compare(at, 2, "X'") == 0) {
    const std::size_t end = text.find('\'', at + 2);
    if (end == std::string::npos || (end - at - 2) % 2 != 0) fail("an unterminated hexadecimal string");
    for (std::size_t k = at + 2; k < end; k += 2)
      value += static_cast<char>(std::strtol(text.substr(k, 2).c_str(), nullptr, 16));
    at = end + 1;
    return value;
  }
  if (at >= text.size() || text[at] != '\'') fail("a string without its quote");
  for (std::size_t k = at + 1;; ++k) {
    if (k >= text.size()) fail("an unterminated string");
    if (text[k] != '\'') {
      value += text[k];
    } else if (k + 1 < text.size() && text[k + 1] == '\'') {
      value += '\'';
      ++k;
    } else {
      at = k + 1;
      return value;
    }
  }
}

bool is_pspp_name(const std::string& name) {
  static const std::set<std::string> reserved = {"ALL", "AND", "BY",  "EQ", "GE", "GT",  "LE",
                                                 "LT",  "NE",  "NOT", "OR", "TO", "WITH"};
  if (name.empty() || name.back() == '.') return false;
  std::string upper;
  for (std::size_t k = 0; k < name.size(); ++k) {
    const auto ch = static_cast<unsigned char>(name[k]);
    const bool letter = std::isalpha(ch) || ch >= 0x80;
    if (k == 0 ? !letter
               : !(letter || std::isdigit(ch) || std::string_view("._@#$").find(ch) != std::string::npos))
      return false;
    upper += static_cast<char>(std::toupper(ch));
  }
  return reserved.count(upper) == 0;
}

std::string upper_ascii(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The decimals of each field as the format text shows them: 0 for "iW", D for "fW.D".
std::vector<int> format_decimals(const std::string& format) {
  std::vector<int> decimals;
  for (std::size_t k = 0; k < format.size(); ++k) {
    if (format[k] == 'i') decimals.push_back(0);
    if (format[k] == 'f') decimals.push_back(std::atoi(format.c_str() + format.find('.', k) + 1));
  }
  return decimals;
}

void check_syntax(const std::string& syntax_bytes, const std::string& output, const RunTables& tables,
                  const RunOutcome& outcome) {
  const std::vector<std::string> lines = fuzzing::output_lines(syntax_bytes);
  for (const std::string& line : lines)
    for (char ch : line)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) fail("a control character in the syntax");
  if (lines.empty() || lines[0].rfind("* PSPP syntax written by kelvanto on ", 0) != 0)
    fail("the syntax does not begin with its comment");

  std::size_t begin_data = 0;
  const std::vector<DictionaryEntry> dictionary = read_dictionary(fuzzing::output_lines(output), begin_data);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].rfind("DATA LIST ", 0) != 0) ++at;
  if (dictionary.empty()) {
    if (at != lines.size()) fail("a DATA LIST without variables");
    return;
  }
  if (at == lines.size()) fail("no DATA LIST");
  const std::string& data_list = lines[at];
  std::size_t pos = std::string("DATA LIST FILE=").size();
  if (data_list.rfind("DATA LIST FILE=", 0) != 0 || read_string(data_list, pos) != "out.dat")
    fail("DATA LIST does not read the output");
  if (data_list.substr(pos) != " FIXED RECORDS=1 SKIP=" + std::to_string(begin_data + 1))
    fail("SKIP does not land on the first data line");

  const std::vector<int> decimals = format_decimals(tables.format_text);
  if (decimals.size() != dictionary.size()) fail("the format text has another number of fields");
  std::vector<std::string> names;
  std::set<std::string> taken;
  int renamed = 0, as_text = 0, rounded = 0;
  for (std::size_t v = 0; v < dictionary.size(); ++v) {
    const std::string& line = lines.at(at + 1 + v);
    if (line.rfind(v == 0 ? "  /" : "   ", 0) != 0) fail("a DATA LIST line of another shape");
    const bool last = v + 1 == dictionary.size();
    if (line.ends_with(".") != last) fail("DATA LIST does not end at its last field");
    const std::size_t blank = line.find(' ', 3);
    const std::string name = line.substr(3, blank - 3);
    const DictionaryEntry& entry = dictionary[v];
    const bool text = entry.end - entry.start + 1 > 40;
    const std::string kind = text ? "(A)" : "(" + std::to_string(decimals[v]) + ")";
    if (line.substr(blank) !=
        " " + std::to_string(entry.start) + "-" + std::to_string(entry.end) + " " + kind + (last ? "." : ""))
      fail("a field at other columns or with other decimals than the dictionary's");
    if (!is_pspp_name(name)) fail("a name PSPP does not take");
    if (!taken.insert(upper_ascii(name)).second) fail("two fields of one name");
    // A name of ASCII that PSPP takes is changed only when an earlier field has it in
    // other letter case. (Beyond ASCII the program keeps only the letters it knows.)
    const bool ascii = std::all_of(entry.name.begin(), entry.name.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    if (ascii && is_pspp_name(entry.name) && name != entry.name &&
        std::none_of(
            dictionary.begin(), dictionary.begin() + static_cast<long>(v),
            [&](const DictionaryEntry& e) { return upper_ascii(e.name) == upper_ascii(entry.name); }))
      fail("a name PSPP takes was changed");
    names.push_back(name);
    renamed += name != entry.name;
    as_text += text;
    // A field with room for more than the 15 digits PSPP holds exactly is said to be.
    rounded += !text && entry.end - entry.start - (decimals[v] > 0 ? 1 : 0) > 15;
  }

  // The variable labels of renamed variables, and the value labels.
  std::map<std::string, std::string> variable_labels;
  std::map<std::string, std::vector<Label>> value_labels;
  for (std::size_t k = at + 1 + dictionary.size(); k < lines.size(); ++k) {
    if (lines[k] == "VARIABLE LABELS") {
      for (++k; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        std::size_t start = line.rfind("  /", 0) == 0 ? 3 : 2;
        const std::size_t blank = line.find(' ', start);
        std::size_t quote = blank + 1;
        variable_labels[line.substr(start, blank - start)] = read_string(line, quote);
        if (line.substr(quote) == ".") break;
        if (quote != line.size()) fail("text after a variable label");
      }
    } else if (lines[k] == "VALUE LABELS") {
      std::string current;
      for (++k; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        if (line.rfind("  /", 0) == 0) {
          current = line.substr(3);
          continue;
        }
        const std::size_t blank = line.find(' ', 4);
        std::size_t quote = blank + 1;
        const std::string label_text = read_string(line, quote);
        value_labels[current].push_back({std::strtoll(line.c_str() + 4, nullptr, 10), label_text});
        if (line.substr(quote) == ".") break;
        if (quote != line.size()) fail("text after a value label");
      }
    }
  }
  int relabelled = 0;
  for (std::size_t v = 0; v < dictionary.size(); ++v) {
    const DictionaryEntry& entry = dictionary[v];
    const bool text = entry.end - entry.start + 1 > 40;
    const auto found = value_labels.find(names[v]);
    const std::vector<Label> read = found == value_labels.end() ? std::vector<Label>{} : found->second;
    // PSPP takes one label per code: a code labelled again keeps its first label.
    std::vector<Label> expected;
    std::set<long long> codes;
    for (const Label& l : entry.labels)
      if (codes.insert(l.code).second) expected.push_back(l);
    if (!text && expected.size() != entry.labels.size()) ++relabelled;
    if (read != (text ? std::vector<Label>{} : expected)) fail("value labels that read back otherwise");
    const auto label = variable_labels.find(names[v]);
    if ((names[v] != entry.name) != (label != variable_labels.end()))
      fail("a variable label without a rename");
    if (label != variable_labels.end() && label->second != entry.name)
      fail("a renamed variable lost its name");
  }
  if (lines[lines.size() - 2] != "EXECUTE." || lines.back() != "RESTORE.")
    fail("the syntax does not end its read");
  // One note for each kind that occurred, with the count of its variables.
  const auto noted = [&](const std::string& prefix, const std::string& kind) {
    int count = 0, notes = 0;
    for (const std::string& note : outcome.notes) {
      if (note.rfind(prefix, 0) != 0 || note.find(kind) == std::string::npos) continue;
      ++notes;
      count = std::atoi(note.c_str() + prefix.size());
    }
    if (notes > 1) fail("a kind of syntax note given twice");
    return count;
  };
  if (noted("the syntax file renames ", "that PSPP would not take") != renamed)
    fail("a rename without its note");
  if (noted("the syntax file reads ", "as text") != as_text) fail("a text field without its note");
  if (noted("in the syntax file, ", "codes of more than one label") != relabelled)
    fail("a repeated code without its note");
  if (noted("in the syntax file, ", "room for more than") != rounded)
    fail("a rounded field without its note");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzzing::ReusedPlatform lease({"doc.txt", "out.dat"});
  TestPlatform& t = *lease;
  t.session.syntax_name = "out.sps";
  t.session.run_date = "2026-12-22";
  fuzzing::take_document_and_answers(t, input);
  const RunOutcome outcome = t.run();
  const bool written = t.files.files.count("out.sps") > 0;
  if (written != (outcome.exit_status == 0)) fail("a syntax file from a run that did not complete, or none");
  if (t.files.files.size() != (written ? 3u : 1u)) fail("a temporary file or an output left over");
  if (written) check_syntax(t.files.files["out.sps"], t.files.files["out.dat"], t.tables, outcome);
  return 0;
}
