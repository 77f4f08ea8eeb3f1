// The document file layer on arbitrary bytes: NULs, CR without LF, no final newline,
// very long lines. Every line read must agree with a plain split of the bytes, the
// step back must give the same line again, and the rewind must start over.
#include <cstring>
#include <string>
#include <vector>

#include "testing/memory_files.h"

using namespace kelvanto;

namespace {

std::vector<std::string> reference_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line.resize(LINE_LENGTH, ' ');
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryFiles files;
  files.files["d"] = std::string(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = reference_lines(files.files["d"]);
  auto document = files.open_document("d");
  char text[LINE_LENGTH];
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (!document->read_line(text)) fail("a line is missing");
      if (std::memcmp(text, expected[i].data(), LINE_LENGTH) != 0) fail("a line differs");
      if (i % 3 == 0) {
        document->step_back();
        if (!document->read_line(text) || std::memcmp(text, expected[i].data(), LINE_LENGTH) != 0)
          fail("the step back gave another line");
      }
    }
    if (document->read_line(text)) fail("a line too many");
    document->rewind();
  }
  return 0;
}
