#include "platform/buffered_files.h"

#include <cstring>

#include "common/run_errors.h"

namespace kelvanto {

BufferedDocument::BufferedDocument(std::unique_ptr<ByteSource> source, std::size_t buffer_size)
    : source_(std::move(source)), buffer_(buffer_size) {}

bool BufferedDocument::fill(std::uint64_t offset) {
  buffer_offset_ = offset;
  buffer_length_ = source_->read_at(offset, buffer_.data(), buffer_.size());
  return buffer_length_ > 0;
}

bool BufferedDocument::read_line(char (&text)[LINE_LENGTH]) {
  std::uint64_t kept = 0;     // characters of the line copied into text
  std::uint64_t length = 0;   // characters of the line so far
  bool last_was_cr = false;
  bool any = false;
  std::uint64_t start = position_;
  for (;;) {
    if (position_ < buffer_offset_ || position_ >= buffer_offset_ + buffer_length_) {
      if (!fill(position_)) break;  // end of the document
    }
    const char* begin = buffer_.data() + (position_ - buffer_offset_);
    const std::size_t available = static_cast<std::size_t>(buffer_offset_ + buffer_length_ - position_);
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
    const std::size_t span = newline ? static_cast<std::size_t>(newline - begin) : available;
    any = true;
    if (span > 0) {
      if (kept < LINE_LENGTH) {
        const std::size_t take = std::min<std::size_t>(span, LINE_LENGTH - kept);
        std::memcpy(text + kept, begin, take);
        kept += take;
      }
      length += span;
      last_was_cr = begin[span - 1] == '\r';
    }
    position_ += span;
    if (newline) {
      ++position_;  // the LF
      break;
    }
  }
  if (!any) return false;
  last_line_start_ = start;
  // A CR right before the LF (or at the end of the last line) is not part of the line.
  if (last_was_cr && length <= LINE_LENGTH) --kept;
  std::memset(text + kept, ' ', LINE_LENGTH - kept);
  return true;
}

void BufferedDocument::step_back() { position_ = last_line_start_; }

void BufferedDocument::rewind() {
  position_ = 0;
  last_line_start_ = 0;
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
  sink_->write(buffer_.data(), size);
}

void BufferedOutput::write_line(std::string_view line) {
  const std::size_t needed = line.size() + 2;
  if (used_ + needed > buffer_.size()) flush();
  if (needed > buffer_.size()) {
    sink_->write(line.data(), line.size());
    sink_->write("\r\n", 2);
    return;
  }
  std::memcpy(buffer_.data() + used_, line.data(), line.size());
  used_ += line.size();
  buffer_[used_++] = '\r';
  buffer_[used_++] = '\n';
}

void BufferedOutput::close() {
  if (closed_) return;
  closed_ = true;
  flush();
  sink_->close();
}

}  // namespace kelvanto
