#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/file_services.h"

namespace kelvanto {

// Bytes of a document, read at any offset. Returns the count read: fewer than size only
// where the document ends, 0 at its end.
struct ByteSource {
  virtual ~ByteSource() = default;
  virtual std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) = 0;
  // Whether read_at may be called from several threads at once.
  virtual bool reads_from_any_thread() const { return false; }
  // The document's size now; 0 where it is not known.
  virtual std::uint64_t size_now() const { return 0; }
};

// Where an output file's bytes go.
struct ByteSink {
  virtual ~ByteSink() = default;
  virtual void write(const char* bytes, std::size_t size) = 0;
  // Pieces written one after the other; a sink that can writes them at once.
  virtual void write_pieces(std::span<const std::string_view> pieces) {
    for (std::string_view piece : pieces) write(piece.data(), piece.size());
  }
  // Whether write_at may be used: the sink is a file that takes bytes at any offset,
  // from several threads at once.
  virtual bool writes_at_offsets() const { return false; }
  // Bytes at an offset of the file, which may lie beyond its end; write goes on where it
  // stood. Only for a sink that writes_at_offsets.
  virtual void write_at(std::uint64_t offset, const char* bytes, std::size_t size);
  // Makes write go on at offset, after bytes written with write_at.
  virtual void continue_at(std::uint64_t offset);
  virtual void close() = 0;
};

// Reads a document line by line through one buffer. A line that fits the buffer is
// delivered as one piece straight from it (a line that crosses the buffer's end is read
// again from its start), a longer line in pieces of the buffer's size, so that a line
// of any length costs no more memory than a short one. The buffer is large enough to
// make reads rare and small enough to stay in the processor's cache while its lines
// are scanned.
class BufferedDocument final : public DocumentFile {
 public:
  explicit BufferedDocument(std::unique_ptr<ByteSource> source, std::size_t buffer_size = 1 << 16);
  bool start_line(LinePiece& piece) override;
  LinePiece next_piece() override;
  void step_back() override;
  void rewind() override;
  std::size_t read_lines(char* block, std::size_t capacity, bool& too_long) override;
  LinesExtent plan_lines(char* block, std::size_t capacity, bool& too_long) override;
  std::size_t read_extent(const LinesExtent& extent, char* block) override;
  bool reads_extents_anywhere() const override;
  std::uint64_t next_line_offset() const override { return position_; }
  std::uint64_t end_offset() const override { return source_->size_now(); }

 private:
  // Makes the buffer hold position_, reading from there when it does not; false at the
  // end of the document.
  bool hold_position();
  bool fill(std::uint64_t offset);
  LinePiece piece_at_position();

  std::unique_ptr<ByteSource> source_;
  std::size_t capacity_;
  std::vector<char> buffer_;         // capacity_ bytes and the slack after them
  std::uint64_t buffer_offset_ = 0;  // offset of buffer_[0] in the document
  std::size_t buffer_length_ = 0;
  std::uint64_t first_line_ = 0;  // after a byte-order mark
  std::uint64_t position_ = 0;
  std::uint64_t line_start_ = 0;
};

// Writes an output file through a buffer; every line ends with CR LF.
class BufferedOutput final : public OutputFile {
 public:
  explicit BufferedOutput(std::unique_ptr<ByteSink> sink, std::size_t buffer_size = 1 << 16);
  ~BufferedOutput() override;
  void write_line(std::string_view line) override;
  void write_lines(std::string_view lines) override;
  void write_line_groups(std::span<const std::string_view> groups) override;
  void write_bytes(std::string_view bytes) override { write_lines(bytes); }
  bool begin_placed_lines() override;
  void place_lines(std::uint64_t offset, std::string_view lines) override;
  void end_placed_lines(std::uint64_t size) override;
  void close() override;

 private:
  void flush();
  void to_sink(const char* bytes, std::size_t size);

  std::unique_ptr<ByteSink> sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::uint64_t given_ = 0;  // bytes handed to the sink in order
  std::uint64_t placed_from_ = 0;
  bool closed_ = false;
};

}  // namespace kelvanto
