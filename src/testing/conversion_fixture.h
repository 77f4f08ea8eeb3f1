#pragma once

#include <string>
#include <vector>

#include "output/census.h"
#include "output/data_writer.h"
#include "output/dictionary.h"
#include "testing/test_platform.h"

namespace kelvanto {

// The conversion stages run in-process on a data section: the variable table is filled
// directly and the document holds only the data lines.
struct Conversion {
  TestPlatform t;

  Conversion(const std::vector<std::string>& names, const std::string& data,
             std::vector<std::string> answers = {})
      : t(std::move(answers)) {
    define_variables(t.tables, names);
    t.open_document("data.txt", data);
    t.session.output = t.files.open_output("out.dat");
  }

  // Gives variable v the labels (code, text) in slots after those in use.
  void label(int v, const std::vector<std::pair<int, std::string>>& labels) {
    t.tables.label_first[v] = t.tables.label_total + 1;
    t.tables.label_count[v] = static_cast<int>(labels.size());
    for (const auto& [code, text] : labels) {
      ++t.tables.label_total;
      t.tables.label_codes.push_back(code);
      t.tables.label_texts.push_back(LabelText(text));
    }
  }

  // Census, rewind, dictionary and data lines; returns the output file.
  std::string run() {
    take_census(t.passes(), t.tables);
    t.session.document->rewind();
    write_dictionary(t.passes(), t.tables);
    write_data(t.passes(), t.tables);
    t.session.output->close();
    return t.files.files["out.dat"];
  }

  int count_drawn(int x, int y, int colour, std::string_view text) const {
    int count = 0;
    for (const DrawnMessage& m : t.events.messages)
      if (m.x == x && m.y == y && m.colour == colour && m.text == text) ++count;
    return count;
  }
};

// Lines joined, each ended with CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace kelvanto
