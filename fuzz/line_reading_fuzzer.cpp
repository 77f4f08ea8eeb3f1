// The document file layer on arbitrary bytes: NULs, CR without LF, no final newline,
// byte-order marks, lines far longer than the read buffer. The first input byte picks
// the buffer (16 to 79 bytes, or the file layer's own size), the second drives the
// order of the reads and its lowest bit puts a byte-order mark before the document;
// the rest is the document. Checked, for every way of reading a line (piece by piece,
// whole, whole without trailing blanks, its start only, skipped), against a plain split
// of the bytes: the line read is that line; a line that fits the buffer comes as one
// piece, a longer one in pieces as large as the buffer allows; the bytes after every
// piece may be read; the step back (also from the middle of a line) gives the same line
// again, the rewind starts over, and the end of the document stays the end. The same
// bytes read through the file layer's own buffer give the same lines.
#include <string>
#include <vector>

#include "reference_document.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

// The order of reads, from a seed: a small generator, so that one input always reads
// the same way.
struct ReadChoices {
  std::uint32_t state;
  unsigned next(unsigned range) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  }
};

// The line started last, read to its end piece by piece, with the checks of every piece.
std::string read_pieces(DocumentFile& document, LinePiece piece, std::size_t capacity,
                        std::size_t raw_length) {
  std::string text;
  int pieces = 1;
  for (;;) {
    fuzzing::touch_slack(piece.text);
    if (piece.text.size() > capacity) fail("a piece longer than the buffer");
    // Only a CR that may stand before the line's LF is held back from a full buffer.
    if (!piece.last && piece.text.size() + 1 < capacity) fail("a piece of a long line that is not full");
    text.append(piece.text);
    if (piece.last) break;
    piece = document.next_piece();
    ++pieces;
  }
  if (raw_length + 1 <= capacity && pieces != 1) fail("a line that fits the buffer came in pieces");
  return text;
}

void expect_line(DocumentFile& document, const fuzzing::ReferenceLine& expected, std::size_t capacity) {
  LinePiece piece;
  if (!document.start_line(piece)) fail("a line is missing");
  if (read_pieces(document, piece, capacity, expected.raw_length) != expected.text) fail("a line differs");
}

// Reads line expected (the next one) in the way the choice says.
void read_one_line(DocumentFile& document, const fuzzing::ReferenceLine& expected, std::size_t capacity,
                   ReadChoices& choices) {
  std::string text;
  LinePiece piece;
  switch (choices.next(7)) {
    case 0:
    case 1:
      expect_line(document, expected, capacity);
      break;
    case 2:
      if (!read_whole_line(document, text) || text != expected.text) fail("a whole line differs");
      break;
    case 3:
      if (!read_whole_line(document, text, true) || text != fuzzing::trailing_blanks_dropped(expected.text))
        fail("a line without its trailing blanks differs");
      break;
    case 4: {
      const std::size_t count = choices.next(40);
      if (!read_line_start(document, text, count) || text != expected.text.substr(0, count))
        fail("the start of a line differs");
      break;
    }
    case 5:
      // Skipped, then read again from its start.
      if (!document.start_line(piece)) fail("a line to skip is missing");
      skip_rest_of_line(document, piece);
      document.step_back();
      expect_line(document, expected, capacity);
      break;
    default:
      // Only its first piece taken: the step back starts the line over.
      if (!document.start_line(piece)) fail("a line is missing");
      if (!piece.last) (void)document.next_piece();
      document.step_back();
      expect_line(document, expected, capacity);
      break;
  }
  if (choices.next(4) == 0) {
    document.step_back();
    expect_line(document, expected, capacity);
  }
}

void expect_end(DocumentFile& document) {
  LinePiece piece;
  std::string text;
  if (document.start_line(piece)) fail("a line too many");
  if (document.start_line(piece) || read_whole_line(document, text) || read_line_start(document, text, 10))
    fail("the end of the document did not stay the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t capacity = data[0] >= 0xF0 ? fuzzing::LARGE_BUFFER : fuzzing::small_buffer_size(data[0]);
  ReadChoices choices{data[1]};
  std::string bytes = (data[1] & 1) ? std::string(fuzzing::BYTE_ORDER_MARK) : std::string();
  bytes.append(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<fuzzing::ReferenceLine> expected = fuzzing::reference_lines(bytes);

  auto document = fuzzing::open_with_buffer(bytes, capacity);
  int rewinds_left = 2;  // a rewind in the middle of the document, now and then
  for (std::size_t i = 0; i < expected.size(); ++i) {
    read_one_line(*document, expected[i], capacity, choices);
    if (rewinds_left > 0 && choices.next(16) == 0) {
      --rewinds_left;
      document->rewind();
      i = static_cast<std::size_t>(-1);
    }
  }
  expect_end(*document);
  document->rewind();
  for (const fuzzing::ReferenceLine& line : expected) expect_line(*document, line, capacity);
  expect_end(*document);

  // The file layer's own buffer reads the same lines, each in one piece.
  auto whole = fuzzing::open_with_buffer(bytes, fuzzing::LARGE_BUFFER);
  for (const fuzzing::ReferenceLine& line : expected) expect_line(*whole, line, fuzzing::LARGE_BUFFER);
  expect_end(*whole);
  return 0;
}
