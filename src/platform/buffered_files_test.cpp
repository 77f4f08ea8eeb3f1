#include "platform/buffered_files.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/run_errors.h"
#include "testing/memory_files.h"
#include "testing/test_platform.h"

namespace kelvanto {
namespace {

std::string read(DocumentFile& document) { return next_document_line(document); }

// A document read through a buffer of the given size.
std::unique_ptr<DocumentFile> open_with_buffer(const std::string& contents, std::size_t size) {
  return document_over(contents, size);
}

TEST(BufferedDocument, LineEnds) {
  MemoryFiles files;
  files.files["d"] = "one\r\ntwo\nthr\ree\r\n\r\nlast\r";
  auto document = files.open_document("d");
  EXPECT_EQ(read(*document), "one");
  EXPECT_EQ(read(*document), "two");
  EXPECT_EQ(read(*document), "thr\ree");  // a CR not before LF is content
  EXPECT_EQ(read(*document), "");
  EXPECT_EQ(read(*document), "last");  // a last line without LF is a line; its CR is not
  EXPECT_EQ(read(*document), "<end>");
  EXPECT_EQ(read(*document), "<end>");
}

// Lines of every length, with CR LF or LF, read through buffers of several sizes: a line
// that fits the buffer comes as one piece, a longer one in pieces, and the lines read
// are the document's lines whatever the buffer's size. A CR that the buffer's end cuts
// from its LF is no part of the line.
TEST(BufferedDocument, LinesOfAnyLengthAcrossBufferSizes) {
  std::vector<std::string> lines;
  std::string contents;
  for (int i = 0; i < 60; ++i) {
    std::string line(static_cast<std::size_t>((i * 37) % 150), static_cast<char>('a' + i % 26));
    if (i % 7 == 3) line += '\r';  // a CR inside the line, before its last character
    if (i % 7 == 3) line += 'z';
    lines.push_back(line);
    contents += line + (i % 2 ? "\r\n" : "\n");
  }
  for (std::size_t size : {16, 17, 31, 64, 100, 4096}) {
    auto document = open_with_buffer(contents, size);
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::string& expected : lines) {
        LinePiece piece;
        ASSERT_TRUE(document->start_line(piece)) << size;
        std::string got(piece.text);
        int pieces = 1;
        while (!piece.last) {
          piece = document->next_piece();
          got += piece.text;
          ++pieces;
        }
        ASSERT_EQ(got, expected) << "buffer " << size;
        if (expected.size() + 2 <= size) {
          EXPECT_EQ(pieces, 1) << "buffer " << size << " line of " << expected.size();
        }
      }
      EXPECT_EQ(read(*document), "<end>");
      document->rewind();
    }
  }
}

// The blocks of whole lines that a pass reads: planned by one thread and read by
// another, they are the blocks read_lines gives, a line too long for a block included,
// and the line after every block is the one a reader starts next.
TEST(BufferedDocument, PlannedBlocksAreTheBlocksReadLinesGives) {
  std::string contents = "header\r\n";
  for (int i = 0; i < 400; ++i)
    contents += std::string(static_cast<std::size_t>((i * 53) % 90 + (i % 97 == 5 ? 5000 : 0)), 'x') +
                std::to_string(i) + (i % 3 ? "\r\n" : "\n");
  contents += "last line without line feed";
  for (std::size_t capacity : {std::size_t{16}, std::size_t{200}, std::size_t{1000}, std::size_t{9000}}) {
    auto by_reading = open_with_buffer(contents, 512);
    auto by_planning = open_with_buffer(contents, 512);
    EXPECT_EQ(read(*by_reading), "header");
    EXPECT_EQ(read(*by_planning), "header");
    std::vector<char> read_block(capacity + PIECE_SLACK), planned_block(capacity + PIECE_SLACK);
    int planned_unread = 0;
    for (;;) {
      bool long_by_reading = false, long_by_planning = false;
      const std::size_t size = by_reading->read_lines(read_block.data(), capacity, long_by_reading);
      const DocumentFile::LinesExtent extent =
          by_planning->plan_lines(planned_block.data(), capacity, long_by_planning);
      ASSERT_EQ(extent.size, size) << "capacity " << capacity;
      ASSERT_EQ(long_by_planning, long_by_reading);
      if (extent.unread > 0) {
        ++planned_unread;
        std::fill_n(planned_block.begin(), extent.unread, '?');
        ASSERT_EQ(by_planning->read_extent(extent, planned_block.data()), size);
      }
      ASSERT_EQ(std::string(planned_block.data(), size), std::string(read_block.data(), size));
      if (size == 0) {
        // The end, or a line that no block holds: it is read line by line.
        const std::string next = read(*by_reading);
        ASSERT_EQ(read(*by_planning), next);
        if (next == "<end>") break;
      }
    }
    if (capacity >= 200) {
      EXPECT_GT(planned_unread, 0) << "capacity " << capacity;
    }
  }
}

TEST(BufferedDocument, LineStartTakesOnlyWhatIsAskedFor) {
  auto document = open_with_buffer(std::string(100, 'x') + "\nbegin data and more\nab\n", 16);
  std::string start;
  ASSERT_TRUE(read_line_start(*document, start, 10));
  EXPECT_EQ(start, std::string(10, 'x'));
  ASSERT_TRUE(read_line_start(*document, start, 10));
  EXPECT_EQ(start, "begin data");
  ASSERT_TRUE(read_line_start(*document, start, 10));
  EXPECT_EQ(start, "ab");
  EXPECT_FALSE(read_line_start(*document, start, 10));
}

TEST(BufferedDocument, ByteOrderMarkIsNoPartOfTheFirstLine) {
  for (std::size_t size : {16, 4096}) {
    auto document = open_with_buffer("\xEF\xBB\xBFvariables\n\xEF\xBB\xBFx\n", size);
    EXPECT_EQ(read(*document), "variables");
    EXPECT_EQ(read(*document), "\xEF\xBB\xBFx");  // only at the very start
    document->rewind();
    EXPECT_EQ(read(*document), "variables");
  }
  auto short_document = open_with_buffer("\xEF\xBB", 16);
  EXPECT_EQ(read(*short_document), "\xEF\xBB");
}

TEST(BufferedDocument, StepBackAndRewindAcrossBufferRefills) {
  MemoryFiles files;
  std::string contents;
  for (int i = 1; i <= 50; ++i)
    contents += "line " + std::to_string(i) + " " + std::string(static_cast<std::size_t>(i % 13), '.') + "\n";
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

// The in-memory output takes placed lines as a file does: the buffered lines before
// them go first, and the lines after them follow the placed part, whatever order the
// lines were placed in; too many bytes are a full disk.
TEST(BufferedOutput, PlacedLinesFollowTheLinesBeforeThem) {
  MemoryFiles files;
  auto output = files.open_output("o");
  output->write_line("head");
  ASSERT_TRUE(output->begin_placed_lines());
  output->place_lines(6, "c\r\nd\r\n");
  output->place_lines(0, "a\r\nb\r\n");
  output->end_placed_lines(12);
  output->write_line(std::string(100, 'z'));  // longer than the buffer
  output->write_line("tail");
  output->close();
  EXPECT_EQ(files.files["o"], "head\r\na\r\nb\r\nc\r\nd\r\n" + std::string(100, 'z') + "\r\ntail\r\n");

  files.output_limit = 10;
  auto full = files.open_output("p");
  ASSERT_TRUE(full->begin_placed_lines());
  full->place_lines(0, "12345678\r\n");
  EXPECT_THROW(full->place_lines(10, "x\r\n"), FatalError);
}

}  // namespace
}  // namespace kelvanto
