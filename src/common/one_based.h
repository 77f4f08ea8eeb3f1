#pragma once

#include <array>
#include <cassert>

namespace kelvanto {

// A fixed table indexed from 1 to N, as the program's tables are numbered.
template <typename T, int N>
struct OneBased {
  std::array<T, N> items{};

  T& operator[](int index) {
    assert(index >= 1 && index <= N);
    return items[static_cast<std::size_t>(index - 1)];
  }
  const T& operator[](int index) const {
    assert(index >= 1 && index <= N);
    return items[static_cast<std::size_t>(index - 1)];
  }
  void fill(const T& value) { items.fill(value); }
  static constexpr int size() { return N; }
};

}  // namespace kelvanto
