#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvanto {

// The output of blocks taken in turn, held until several can go to the file in one
// write: a file system has a cost for every write. A held block's output is swapped
// for a spare, so that the block is free to be read into again at once.
class GatheredWrites {
 public:
  using WriteGroups = std::function<void(std::span<const std::string_view>)>;
  GatheredWrites(const WriteGroups& write_groups, std::size_t out_size) : write_groups_(write_groups) {
    // About this many bytes a write; a block's output that large alone is not held. No
    // more than MOST_HELD outputs are held, so that the tiny blocks of the tests do not
    // make thousands.
    constexpr std::size_t GATHERED = std::size_t{256} << 10;
    constexpr std::size_t MOST_HELD = 16;
    const std::size_t spares =
        out_size == 0 ? 0 : std::min((GATHERED + out_size - 1) / out_size - 1, MOST_HELD);
    spares_.assign(spares, std::vector<char>(out_size));
    held_.reserve(spares);
    views_.reserve(spares + 1);
  }
  // Lines at the start of out, which is then free for the next lines.
  void take(std::vector<char>& out, std::size_t size) {
    views_.emplace_back(out.data(), size);
    if (spares_.empty()) return write_held();
    held_.push_back(std::move(out));
    out = std::move(spares_.back());
    spares_.pop_back();
  }
  void write_held() {
    if (!views_.empty()) write_groups_(views_);
    views_.clear();
    for (std::vector<char>& out : held_) spares_.push_back(std::move(out));
    held_.clear();
  }

 private:
  const WriteGroups& write_groups_;
  std::vector<std::vector<char>> spares_, held_;
  std::vector<std::string_view> views_;
};

}  // namespace kelvanto
