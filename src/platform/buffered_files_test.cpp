#include "platform/buffered_files.h"

#include <gtest/gtest.h>

#include "platform/memory_files.h"

namespace kelvanto {
namespace {

std::string read(DocumentFile& document, bool* at_end = nullptr) {
  char text[LINE_LENGTH];
  bool got = document.read_line(text);
  if (at_end) *at_end = !got;
  std::string line(text, LINE_LENGTH);
  line.erase(line.find_last_not_of(' ') + 1);
  return got ? line : "<end>";
}

TEST(BufferedDocument, LineEndsAndPadding) {
  MemoryFiles files;
  files.files["d"] = "one\r\ntwo\nthr\ree\r\n\r\nlast";
  auto document = files.open_document("d");
  EXPECT_EQ(read(*document), "one");
  EXPECT_EQ(read(*document), "two");
  EXPECT_EQ(read(*document), "thr\ree");  // a CR not before LF is content
  EXPECT_EQ(read(*document), "");
  EXPECT_EQ(read(*document), "last");  // a last line without LF is a line
  EXPECT_EQ(read(*document), "<end>");
  EXPECT_EQ(read(*document), "<end>");
}

TEST(BufferedDocument, KeepsTheFirst200CharactersOfALongLine) {
  MemoryFiles files;
  std::string long_line(199, 'a');
  long_line += "bcdefgh";  // 206 characters: 'b' is column 200
  files.files["d"] = long_line + "\r\nnext\n" + std::string(200, 'x') + "\r\n";
  auto document = files.open_document("d");
  char text[LINE_LENGTH];
  ASSERT_TRUE(document->read_line(text));
  EXPECT_EQ(text[198], 'a');
  EXPECT_EQ(text[199], 'b');
  EXPECT_EQ(read(*document), "next");
  ASSERT_TRUE(document->read_line(text));
  EXPECT_EQ(std::string(text, LINE_LENGTH), std::string(200, 'x'));  // CR dropped at 201
}

TEST(BufferedDocument, StepBackAndRewindAcrossBufferRefills) {
  MemoryFiles files;
  std::string contents;
  for (int i = 1; i <= 50; ++i) contents += "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 13), '.') + "\n";
  files.files["d"] = contents;
  auto document = files.open_document("d");  // 64-byte buffer
  for (int i = 1; i <= 30; ++i) {
    std::string line = read(*document);
    EXPECT_EQ(line.substr(0, line.find(' ', 5)), "line " + std::to_string(i));
    document->step_back();
    EXPECT_EQ(read(*document), line);
  }
  document->rewind();
  EXPECT_EQ(read(*document).substr(0, 7), "line 1 ");
}

TEST(BufferedOutput, EndsEveryLineWithCrLf) {
  MemoryFiles files;
  auto output = files.open_output("o");
  output->write_line("abc");
  output->write_line("");
  output->write_line(std::string(100, 'z'));  // longer than the 64-byte buffer
  output->close();
  EXPECT_EQ(files.files["o"], "abc\r\n\r\n" + std::string(100, 'z') + "\r\n");
}

}  // namespace
}  // namespace kelvanto
