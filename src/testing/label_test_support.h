#pragma once

// Helpers shared by the tests of the value labels.

#include <ostream>
#include <string>
#include <vector>

#include "base/tables.h"

namespace kelvanto {

struct Label {
  int code;
  std::string text;  // trailing blanks dropped
  bool operator==(const Label&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Label& label) {
  return out << label.code << "=[" << label.text << "]";
}

// The labels of variable v, in slot order.
inline std::vector<Label> labels_of(const RunTables& tables, int v) {
  std::vector<Label> result;
  for (int k = tables.label_first[v]; k < tables.label_first[v] + tables.label_count[v]; ++k) {
    std::string_view text = tables.label_texts[k].view();
    result.push_back({tables.label_codes[k], std::string(text.substr(0, text.find_last_not_of(' ') + 1))});
  }
  return result;
}

}  // namespace kelvanto
