#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_services.h"

namespace kelvanto {

// Bytes of a document, read at any offset. Returns the count read; 0 at the end.
struct ByteSource {
  virtual ~ByteSource() = default;
  virtual std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) = 0;
};

// Where an output file's bytes go.
struct ByteSink {
  virtual ~ByteSink() = default;
  virtual void write(const char* bytes, std::size_t size) = 0;
  virtual void close() = 0;
};

// Reads a document line by line through a large buffer. A line ends at LF; a CR right
// before the LF is not part of it; a last line without LF is a line. Only the first
// LINE_LENGTH characters are kept, so a line of any length costs no memory. The buffer
// is large enough to make reads rare and small enough to stay in the processor's cache
// while its lines are scanned.
class BufferedDocument final : public DocumentFile {
 public:
  explicit BufferedDocument(std::unique_ptr<ByteSource> source, std::size_t buffer_size = 1 << 16);
  bool read_line(char (&text)[LINE_LENGTH]) override;
  void step_back() override;
  void rewind() override;

 private:
  bool fill(std::uint64_t offset);

  std::unique_ptr<ByteSource> source_;
  std::vector<char> buffer_;
  std::uint64_t buffer_offset_ = 0;  // offset of buffer_[0] in the document
  std::size_t buffer_length_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t last_line_start_ = 0;
};

// Writes an output file through a buffer; every line ends with CR LF.
class BufferedOutput final : public OutputFile {
 public:
  explicit BufferedOutput(std::unique_ptr<ByteSink> sink, std::size_t buffer_size = 1 << 16);
  ~BufferedOutput() override;
  void write_line(std::string_view line) override;
  void close() override;

 private:
  void flush();

  std::unique_ptr<ByteSink> sink_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  bool closed_ = false;
};

}  // namespace kelvanto
