#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace kelvanto {

// An output line too long to be held, written in pieces: its bytes are put in order
// into a buffer of a fixed size, which is handed on whenever it is full and when the
// line is complete.
class LinePieces {
 public:
  using HandOn = std::function<void(std::string_view piece)>;
  LinePieces(std::size_t size, HandOn hand_on) : buffer_(size < 1 ? 1 : size), hand_on_(std::move(hand_on)) {}

  void put(const char* bytes, std::size_t count) {
    written_ += count;
    while (count > 0) {
      const std::size_t room = std::min(count, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, bytes, room);
      used_ += room;
      bytes += room;
      count -= room;
      if (used_ == buffer_.size()) hand_on();
    }
  }
  void fill(char byte, std::size_t count) {
    written_ += count;
    while (count > 0) {
      const std::size_t room = std::min(count, buffer_.size() - used_);
      std::memset(buffer_.data() + used_, byte, room);
      used_ += room;
      count -= room;
      if (used_ == buffer_.size()) hand_on();
    }
  }
  // Blanks up to column `column` of the line (counted from 0).
  void blanks_to(std::uint64_t column) {
    if (column > written_) fill(' ', static_cast<std::size_t>(column - written_));
  }
  // The bytes of the line put so far.
  std::uint64_t written() const { return written_; }
  // Ends the line: what is held is handed on, and the next line starts at column 0.
  void end_line() {
    hand_on();
    written_ = 0;
  }

 private:
  void hand_on() {
    if (used_ > 0) hand_on_(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;
  HandOn hand_on_;
};

}  // namespace kelvanto
