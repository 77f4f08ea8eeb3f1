// What the fuzzers know about a document without the file layer: its lines by a plain
// split of its bytes, and a way to read the same bytes through the file layer with a
// buffer of any size, so that long lines come in pieces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/memory_files.h"

namespace kelvanto::fuzzing {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// The file layer's own buffer size, for the reads that are to give whole lines.
inline constexpr std::size_t LARGE_BUFFER = 1 << 16;

// A line as the bytes hold it: its text, and how many bytes it takes before its LF (its
// CR included), which decides whether it fits a buffer.
struct ReferenceLine {
  std::string text;
  std::size_t raw_length = 0;
};

// The lines of a document: it ends at LF, a CR right before the LF or at the end of the
// document is not part of the line, a last line without LF is a line, and a byte-order
// mark at the very start belongs to no line.
inline std::vector<ReferenceLine> reference_lines(std::string_view bytes) {
  std::vector<ReferenceLine> lines;
  std::size_t start = bytes.substr(0, 3) == BYTE_ORDER_MARK ? 3 : 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\n', start);
    std::string_view line =
        bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::size_t raw_length = line.size();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(ReferenceLine{std::string(line), raw_length});
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

inline std::string trailing_blanks_dropped(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

// The document over bytes, read through a buffer of buffer_size.
inline std::unique_ptr<DocumentFile> open_with_buffer(const std::string& bytes, std::size_t buffer_size) {
  return document_over(bytes, buffer_size);
}

// A small buffer chosen by one input byte: 16 to 79 bytes, so that lines of a few
// dozen characters already come in pieces and the refills fall everywhere.
inline std::size_t small_buffer_size(std::uint8_t choice) { return 16 + choice % 64; }

// Reads the PIECE_SLACK bytes after a piece, which the file layer promises may be
// read: an address sanitizer reports it when they are not there.
inline void touch_slack(std::string_view text) {
  if (text.data() == nullptr) return;
  volatile char sink = 0;
  for (std::size_t i = 0; i < PIECE_SLACK; ++i) sink = sink ^ text.data()[text.size() + i];
}

// True when text is valid UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
inline bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      length = 2;
      code = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      length = 3;
      code = byte & 0x0F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      length = 4;
      code = byte & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

}  // namespace kelvanto::fuzzing
