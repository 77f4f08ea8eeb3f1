#pragma once

#include <cstddef>
#include <vector>

#include "output/case_reader.h"
#include "output/data_shape.h"
#include "output/line_pieces.h"
#include "output/parted_field_text.h"
#include "platform/file_services.h"

namespace kelvanto {

// Writes output lines in pieces, for the data lines too long for a block or whose
// output line is: memory as for a short line, whatever the length of either. The data
// line is read twice: once to measure the text of each value in its field, then, from
// its start again, to copy each value's token from the document into the output as it
// is read, right-justified by the measure, blanks and fields in order. A value that no
// longer fits its field, or a line that reads otherwise the second time, means the
// document changed: the fatal error (the pieces before it are handed on).
class LinePieceWriter {
 public:
  // Pieces of piece_size bytes go to hand_on; the last of a line ends with CR LF.
  LinePieceWriter(const DataShape& shape, std::size_t piece_size, LinePieces::HandOn hand_on);
  // The next data line's output line; false at the end of the document.
  bool write_next(DocumentFile& document);

 private:
  const DataShape& shape_;
  LinePieces out_;
  CaseRecord record_;
  std::vector<TextSize> sizes_;  // each variable's text, as the first reading measured it
};

}  // namespace kelvanto
