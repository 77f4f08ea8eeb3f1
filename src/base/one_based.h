#pragma once

#include <algorithm>
#include <cassert>
#include <vector>

namespace kelvanto {

// A table indexed from 1, as the program's tables are numbered. It holds as many
// entries as the document needs: tables grow with the header part, never with the data.
template <typename T>
struct OneBased {
  std::vector<T> items;

  typename std::vector<T>::reference operator[](int index) {
    assert(index >= 1 && index <= size());
    return items[static_cast<std::size_t>(index - 1)];
  }
  typename std::vector<T>::const_reference operator[](int index) const {
    assert(index >= 1 && index <= size());
    return items[static_cast<std::size_t>(index - 1)];
  }
  int size() const { return static_cast<int>(items.size()); }
  // count entries, each value.
  void assign(int count, const T& value) {
    items.assign(static_cast<std::size_t>(std::max(count, 0)), value);
  }
  // At least count entries; new ones hold value.
  void grow_to(int count, const T& value) {
    if (count > size()) items.resize(static_cast<std::size_t>(count), value);
  }
  void fill(const T& value) { std::fill(items.begin(), items.end(), value); }
  void push_back(const T& value) { items.push_back(value); }
  void pop_back() { items.pop_back(); }
};

}  // namespace kelvanto
