#include "base/name_index.h"

#include <algorithm>
#include <cstring>

namespace kelvanto {

void NameIndex::clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  count_ = 0;
}

std::uint64_t NameIndex::hash(const Name& name) {
  // The fifteen characters as two words (the second one's last byte is the first
  // word's last byte again), mixed.
  std::uint64_t first = 0, second = 0;
  std::memcpy(&first, name.chars.data(), 8);
  std::memcpy(&second, name.chars.data() + 7, 8);
  std::uint64_t h = first * 0x9E3779B97F4A7C15u ^ (second + 0xBF58476D1CE4E5B9u);
  h ^= h >> 31;
  h *= 0x94D049BB133111EBu;
  h ^= h >> 29;
  return h;
}

void NameIndex::put(const OneBased<Name>& names, int number) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash(names[number]) & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = number;
}

void NameIndex::add(const OneBased<Name>& names, int number) {
  // At most three entries in four in use, so that a look-up ends soon.
  if (4 * (static_cast<std::size_t>(count_) + 1) > 3 * slots_.size()) {
    std::vector<std::int32_t> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(16, 2 * old.size()), 0);
    for (const std::int32_t entry : old)
      if (entry != 0) put(names, entry);
  }
  put(names, number);
  ++count_;
}

int NameIndex::find(const OneBased<Name>& names, const Name& name) const {
  if (slots_.empty()) return 0;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash(name) & mask; slots_[at] != 0; at = (at + 1) & mask)
    if (names[slots_[at]] == name) return slots_[at];
  return 0;
}

}  // namespace kelvanto
