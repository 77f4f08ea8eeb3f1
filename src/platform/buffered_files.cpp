#include "platform/buffered_files.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/run_errors.h"

namespace kelvanto {

BufferedDocument::BufferedDocument(std::unique_ptr<ByteSource> source, std::size_t buffer_size)
    : source_(std::move(source)),
      capacity_(std::max<std::size_t>(buffer_size, 16)),
      buffer_(capacity_ + PIECE_SLACK, ' ') {
  // A byte-order mark is what some editors put before UTF-8 text; it is no character
  // of the document.
  if (fill(0) && buffer_length_ >= 3 && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) first_line_ = 3;
  position_ = line_start_ = first_line_;
}

bool BufferedDocument::fill(std::uint64_t offset) {
  buffer_offset_ = offset;
  buffer_length_ = source_->read_at(offset, buffer_.data(), capacity_);
  return buffer_length_ > 0;
}

bool BufferedDocument::hold_position() {
  if (position_ >= buffer_offset_ && position_ < buffer_offset_ + buffer_length_) return true;
  return fill(position_);
}

LinePiece BufferedDocument::piece_at_position() {
  if (!hold_position()) return LinePiece{{}, true};
  for (;;) {
    const char* begin = buffer_.data() + (position_ - buffer_offset_);
    const std::size_t available = static_cast<std::size_t>(buffer_offset_ + buffer_length_ - position_);
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (newline) {
      std::size_t span = static_cast<std::size_t>(newline - begin);
      position_ += span + 1;
      if (span > 0 && begin[span - 1] == '\r') --span;
      return LinePiece{{begin, span}, true};
    }
    if (buffer_length_ < capacity_) {
      // The document ends within the buffer: this is the end of its last line.
      std::size_t span = available;
      position_ += span;
      if (span > 0 && begin[span - 1] == '\r') --span;
      return LinePiece{{begin, span}, true};
    }
    if (position_ != buffer_offset_) {
      // The line goes on beyond the buffer: read it again from here, so that a line
      // that fits the buffer comes whole.
      if (!fill(position_)) return LinePiece{{}, true};
      continue;
    }
    // A line longer than the buffer. A CR at the buffer's end may stand before the LF
    // that ends the line; it is kept for the next piece.
    std::size_t span = available;
    if (begin[span - 1] == '\r') --span;
    position_ += span;
    return LinePiece{{begin, span}, false};
  }
}

bool BufferedDocument::start_line(LinePiece& piece) {
  if (!hold_position()) return false;
  line_start_ = position_;
  piece = piece_at_position();
  return true;
}

LinePiece BufferedDocument::next_piece() { return piece_at_position(); }

void BufferedDocument::step_back() { position_ = line_start_; }

void BufferedDocument::rewind() { position_ = line_start_ = first_line_; }

std::size_t BufferedDocument::read_lines(char* block, std::size_t capacity, bool& too_long) {
  // Read straight into the caller's block: the lines are not copied again. The part of
  // a line that does not fit is read again by the next call.
  too_long = false;
  const std::size_t size = source_->read_at(position_, block, capacity);
  if (size == 0) return 0;
  std::size_t taken = size;
  if (size == capacity) {
    // Only the part of a line that did not fit is looked through.
    const std::size_t last_feed = std::string_view(block, size).rfind('\n');
    if (last_feed == std::string_view::npos) {
      too_long = true;
      return 0;
    }
    taken = last_feed + 1;
  }
  position_ += taken;
  line_start_ = position_;
  return taken;
}

DocumentFile::LinesExtent BufferedDocument::plan_lines(char* block, std::size_t capacity, bool& too_long) {
  // Only the end of the block is read, to find its last line feed, and it stays in place
  // for the rest to be read before it; a block that holds the document's end, or ends in
  // a long line, is read whole as read_lines reads it.
  const std::size_t tail = std::min<std::size_t>(4096, capacity / 2);
  if (tail > 0 && source_->reads_from_any_thread()) {
    char* const tail_text = block + (capacity - tail);
    const std::size_t got = source_->read_at(position_ + (capacity - tail), tail_text, tail);
    const std::size_t last_feed =
        got == tail ? std::string_view(tail_text, tail).rfind('\n') : std::string_view::npos;
    if (last_feed != std::string_view::npos) {
      too_long = false;
      const std::size_t taken = capacity - tail + last_feed + 1;
      const LinesExtent extent{position_, taken, capacity - tail};
      position_ += taken;
      line_start_ = position_;
      return extent;
    }
  }
  return LinesExtent{position_, read_lines(block, capacity, too_long), 0};
}

std::size_t BufferedDocument::read_extent(const LinesExtent& extent, char* block) {
  const std::size_t got = source_->read_at(extent.offset, block, extent.unread);
  return got < extent.unread ? got : extent.size;
}

bool BufferedDocument::reads_extents_anywhere() const { return source_->reads_from_any_thread(); }

void ByteSink::write_at(std::uint64_t, const char*, std::size_t) {
  throw FatalError("bytes were placed in a file that does not take them");
}

void ByteSink::continue_at(std::uint64_t) {
  throw FatalError("bytes were placed in a file that does not take them");
}

BufferedOutput::BufferedOutput(std::unique_ptr<ByteSink> sink, std::size_t buffer_size)
    : sink_(std::move(sink)), buffer_(buffer_size) {}

BufferedOutput::~BufferedOutput() {
  // A run that ends early closes the file with what it holds; errors were reported
  // already or have no one left to hear them.
  if (!closed_) {
    try {
      close();
    } catch (const FatalError&) {
    }
  }
}

void BufferedOutput::flush() {
  if (used_ == 0) return;
  std::size_t size = used_;
  used_ = 0;
  to_sink(buffer_.data(), size);
}

void BufferedOutput::to_sink(const char* bytes, std::size_t size) {
  sink_->write(bytes, size);
  given_ += size;
}

void BufferedOutput::write_line(std::string_view line) {
  const std::size_t needed = line.size() + 2;
  if (used_ + needed > buffer_.size()) flush();
  if (needed > buffer_.size()) {
    to_sink(line.data(), line.size());
    to_sink("\r\n", 2);
    return;
  }
  std::memcpy(buffer_.data() + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void BufferedOutput::write_lines(std::string_view lines) {
  if (used_ + lines.size() > buffer_.size()) flush();
  if (lines.size() >= buffer_.size()) {
    to_sink(lines.data(), lines.size());
    return;
  }
  std::memcpy(buffer_.data() + used_, lines.data(), lines.size());
  used_ += lines.size();
}

void BufferedOutput::write_line_groups(std::span<const std::string_view> groups) {
  std::size_t size = 0;
  for (std::string_view lines : groups) size += lines.size();
  if (used_ + size <= buffer_.size()) {
    for (std::string_view lines : groups) write_lines(lines);
    return;
  }
  // Large groups go to the sink as they stand, in one write where it can.
  flush();
  sink_->write_pieces(groups);
  given_ += size;
}

bool BufferedOutput::begin_placed_lines() {
  if (!sink_->writes_at_offsets()) return false;
  // What is buffered goes first, so that the placed lines follow it in the file.
  flush();
  placed_from_ = given_;
  return true;
}

void BufferedOutput::place_lines(std::uint64_t offset, std::string_view lines) {
  sink_->write_at(placed_from_ + offset, lines.data(), lines.size());
}

void BufferedOutput::end_placed_lines(std::uint64_t size) {
  given_ = placed_from_ + size;
  sink_->continue_at(given_);
}

void BufferedOutput::close() {
  if (closed_) return;
  closed_ = true;
  flush();
  sink_->close();
}

}  // namespace kelvanto
