/*
 * Builds the default block reading, line writing and throwing open calls on the virtual functions
 * that an implementation supplies. Blocks are assembled from start_line and step_back, and a
 * planned block is read at once, so its extent leaves nothing for read_extent. Groups of lines
 * come down to single write_line calls, while placing lines throws, in keeping with
 * begin_placed_lines returning false.
 */
#include "platform/file_services.h"

#include <cstring>

#include "base/run_errors.h"

namespace kelvanto {

std::size_t DocumentFile::read_lines(char* block, std::size_t capacity, bool& too_long) {
  too_long = false;
  std::size_t used = 0;
  for (;;) {
    LinePiece piece;
    if (!start_line(piece)) return used;
    // The 1 is for the LF. With capacity 8, "abc" uses 4 bytes and "defg" would need 9, so it is
    // stepped back from and starts the next block. Only a line refused by an empty block is too
    // long.
    if (!piece.last || used + piece.text.size() + 1 > capacity) {
      step_back();
      too_long = used == 0;
      return used;
    }
    if (!piece.text.empty()) std::memcpy(block + used, piece.text.data(), piece.text.size());
    used += piece.text.size();
    block[used++] = '\n';
  }
}

DocumentFile::LinesExtent DocumentFile::plan_lines(char* block, std::size_t capacity, bool& too_long) {
  return LinesExtent{0, read_lines(block, capacity, too_long), 0};
}

std::size_t DocumentFile::read_extent(const LinesExtent&, char*) {
  // This plan_lines reads every block itself.
  throw FatalError("a block of lines was planned that cannot be read");
}

void OutputFile::write_lines(std::string_view lines) {
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    if (end == std::string_view::npos) throw FatalError("a line to be written has no line end");
    // write_line adds the CR LF itself, so the line goes without it. Lines before an unfinished
    // one are already written when this throws.
    write_line(lines.substr(0, end));
    lines.remove_prefix(end + 2);
  }
}

void OutputFile::write_line_groups(std::span<const std::string_view> groups) {
  for (std::string_view lines : groups) write_lines(lines);
}

void OutputFile::place_lines(std::uint64_t, std::string_view) {
  throw FatalError("lines were placed in an output that does not take them");
}

void OutputFile::end_placed_lines(std::uint64_t) {
  throw FatalError("lines were placed in an output that does not take them");
}

std::unique_ptr<DocumentFile> FileServices::open_document(const std::string& name) {
  DocumentOpening opening = try_open_document(name);
  if (!opening.document)
    throw FatalError("cannot open " + name + ": " +
                     (opening.not_found ? std::string("No such file or directory") : opening.reason));
  // A member of a local is not moved implicitly on return, and a unique_ptr cannot be copied.
  return std::move(opening.document);
}

std::unique_ptr<OutputFile> FileServices::open_output(const std::string& name) {
  OutputOpening opening = try_open_output(name);
  if (!opening.output) throw FatalError("cannot create " + name + ": " + opening.reason);
  return std::move(opening.output);
}

}  // namespace kelvanto
