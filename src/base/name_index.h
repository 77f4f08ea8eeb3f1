#pragma once

#include <cstdint>
#include <vector>

#include "base/fixed_text.h"
#include "base/one_based.h"

namespace kelvanto {

// Finds a variable by its name without a search through the list. It holds only the
// numbers of the names (an open-addressed table of at most four entries of four bytes
// a name), not the names themselves: they are looked at in the list they index, so
// that a document of millions of variables costs little more than its names.
class NameIndex {
 public:
  void clear();
  // Records that names[number] is the variable of that name; the names before it are
  // recorded already.
  void add(const OneBased<Name>& names, int number);
  // The number of the variable of that name in names, 0 when there is none.
  int find(const OneBased<Name>& names, const Name& name) const;

 private:
  static std::uint64_t hash(const Name& name);
  void put(const OneBased<Name>& names, int number);
  std::vector<std::int32_t> slots_;  // 0: empty; else a variable number
  int count_ = 0;
};

}  // namespace kelvanto
