/*
 * Reads document lines piece by piece through start_line and next_piece, so that a caller holds
 * only the part it asked for. Each reader starts a line and follows its pieces up to the one
 * marked last, which leaves the document at the next line. At the end of the document they return
 * false before touching the caller's strings.
 */
#include <algorithm>
#include <climits>

#include "base/run_errors.h"
#include "platform/file_services.h"

namespace kelvanto {

bool read_whole_line(DocumentFile& document, std::string& text, bool drop_trailing_blanks) {
  LinePiece piece;
  if (!document.start_line(piece)) return false;
  text.clear();
  std::size_t blanks = 0;  // blanks not yet kept: they are kept when something follows
  for (;;) {
    std::string_view part = piece.text;
    if (drop_trailing_blanks) {
      const std::size_t last = part.find_last_not_of(' ');
      if (last == std::string_view::npos) {
        blanks += part.size();
        part = {};
      } else {
        // Blanks held back from earlier pieces prove to be inside the line: after "ab  " blanks is
        // 2, and a following " c" puts those two back before itself.
        text.append(blanks, ' ');
        blanks = part.size() - last - 1;
        part = part.substr(0, last + 1);
      }
    }
    // Columns are counted in int; a header line beyond that cannot be taken apart.
    if (text.size() + part.size() > static_cast<std::size_t>(INT_MAX) - 2)
      throw FatalError("a header line of the document is too long to be read (over 2 GiB)");
    text.append(part);
    if (piece.last) return true;
    piece = document.next_piece();
  }
}

bool read_line_start(DocumentFile& document, std::string& start, std::size_t count) {
  LinePiece piece;
  if (!document.start_line(piece)) return false;
  start.assign(piece.text.substr(0, count));
  while (!piece.last) {
    piece = document.next_piece();
    if (start.size() < count) start.append(piece.text.substr(0, count - start.size()));
  }
  return true;
}

bool read_line_head(DocumentFile& document, std::string& head, std::size_t count, std::uint64_t& end,
                    bool& ends_with_comma) {
  LinePiece piece;
  if (!document.start_line(piece)) return false;
  head.clear();
  end = 0;
  ends_with_comma = false;
  std::uint64_t piece_start = 0;  // of the line, counted from 0
  for (;;) {
    if (head.size() < count) head.append(piece.text.substr(0, count - head.size()));
    const std::size_t last = piece.text.find_last_not_of(' ');
    if (last != std::string_view::npos) {
      end = piece_start + last + 2;
      ends_with_comma = piece.text[last] == ',';
    }
    if (piece.last) break;
    piece_start += piece.text.size();
    piece = document.next_piece();
  }
  // The head may have taken in trailing blanks: "ab   " gives end 3, so it is cut to 2 characters.
  // The minimum is needed when the last other character lies beyond count, since erase throws for
  // a position past the string's end.
  head.erase(std::min<std::size_t>(head.size(), end > 0 ? end - 1 : 0));
  return true;
}

void skip_rest_of_line(DocumentFile& document, LinePiece piece) {
  while (!piece.last) piece = document.next_piece();
}

}  // namespace kelvanto
