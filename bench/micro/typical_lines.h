#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/buffered_files.h"
#include "testing/memory_files.h"

namespace kelvanto::micro {

// Data lines like those of the benchmark documents.
inline constexpr const char* short_line = "11835 86106 668 3509 12929 -4 59155 54744 2546.2 403.79 9.33 639";
inline constexpr const char* wide_line =
    "2 4 7 9 6 6 3 1 9 5 2 7 3 4 7 3 3 9 1 5 9 9 7 1 4 2 8 6 1 5 47 34 45 56 61 1 31 64 80 79 88 97 77 26 "
    "82 26 ^ 75 -85 7 -2 3.4 12.5 ^ 0.7 -1.2 8.8 9 14";

inline std::string repeated_lines(const char* line, int count, const char* line_end = "\n") {
  std::string text;
  for (int i = 0; i < count; ++i) (text += line) += line_end;
  return text;
}

// A document over text held in memory, with the file layer's own buffer size unless
// another is given.
inline std::unique_ptr<BufferedDocument> memory_document(const std::string& text,
                                                         std::size_t buffer_size = 1 << 16) {
  return document_over(text, buffer_size);
}

}  // namespace kelvanto::micro
