#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace kelvanto {

// One piece of a document line. A line that fits the read buffer comes as one piece;
// a longer one comes in several, so that reading a line never holds it whole.
struct LinePiece {
  std::string_view text;
  bool last = true;  // the line ends after this piece
};

// Bytes after the end of every piece that may be read (their values are unspecified),
// so that a scan may load whole words near a piece's end.
inline constexpr std::size_t PIECE_SLACK = 8;

// The input document: read line by line, with one step back and a rewind. A line ends
// at LF; a CR right before the LF (or at the end of the document) is not part of it; a
// last line without LF is a line. A UTF-8 byte-order mark at the very start is no part
// of the first line.
struct DocumentFile {
  virtual ~DocumentFile() = default;
  // Starts the next line and gives its first piece. False at the end of the document.
  virtual bool start_line(LinePiece& piece) = 0;
  // The next piece of the line started last, after a piece that was not its last.
  virtual LinePiece next_piece() = 0;
  // Goes back to the start of the line started last, so that it is read again.
  virtual void step_back() = 0;
  virtual void rewind() = 0;
  // Whole lines from where the next line starts, for a pass that reads lines in
  // blocks: at most capacity bytes, every line with its LF (the document's last line
  // may have none). Returns the count of bytes; 0 at the end of the document, or when
  // the next line alone does not fit (too_long is then set, and that line is still the
  // next to be started). Bytes a line ends with that are not part of it (a CR before
  // the LF) may be given too.
  virtual std::size_t read_lines(char* block, std::size_t capacity, bool& too_long);

  // The same blocks for a pass whose threads read their blocks themselves: plan_lines
  // finds where the next block of whole lines stands and moves past it, reading as
  // little of it as it can; its bytes are then read by read_extent, which may be called
  // from several threads at once. Where that cannot be done, plan_lines reads the block
  // into block as read_lines does, and says so.
  struct LinesExtent {
    std::uint64_t offset = 0;
    std::size_t size = 0;  // 0: as read_lines's 0
    // The first bytes of the extent still to be read; the others are in block already.
    std::size_t unread = 0;
  };
  virtual LinesExtent plan_lines(char* block, std::size_t capacity, bool& too_long);
  // The bytes of an extent that plan_lines did not read. Returns the extent's size, or
  // fewer bytes where the document became shorter since.
  virtual std::size_t read_extent(const LinesExtent& extent, char* block);
  // Whether read_extent may be given any extent of whole lines, from any thread: plan_lines
  // is then not needed to read them again.
  virtual bool reads_extents_anywhere() const { return false; }
  // For a document that reads extents anywhere: where the next line starts, and where
  // the document ends now, so that a pass may cut the lines between into ranges of its
  // own. 0 for the end when the document does not know it.
  virtual std::uint64_t next_line_offset() const { return 0; }
  virtual std::uint64_t end_offset() const { return 0; }
};

// The whole next line, for the header part, whose lines are held. False at the end of
// the document. With drop_trailing_blanks the blanks after the last other character
// are not kept, so a line padded with blanks costs no memory.
bool read_whole_line(DocumentFile& document, std::string& text, bool drop_trailing_blanks = false);
// The first count characters of the next line (fewer when the line is shorter); the
// rest of the line is passed over without being held. False at the end of the document.
bool read_line_start(DocumentFile& document, std::string& start, std::size_t count);
// The first count characters of the next line without the blanks after its last other
// character, and where that character stands: end is one past its column (0 for a
// blank line, however long) and ends_with_comma tells whether it is a comma. The rest
// of the line is passed over without being held, so a line of any length costs nothing.
// False at the end of the document.
bool read_line_head(DocumentFile& document, std::string& head, std::size_t count, std::uint64_t& end,
                    bool& ends_with_comma);
// Passes over the rest of a line whose piece was not the last.
void skip_rest_of_line(DocumentFile& document, LinePiece piece);

// An output file written line by line; every line ends with CR LF. Its lines go to a
// temporary file beside it: the name itself is untouched until close() puts the
// complete file in its place. An output destroyed without close() leaves no trace, so
// an existing file of that name keeps its contents.
struct OutputFile {
  virtual ~OutputFile() = default;
  virtual void write_line(std::string_view line) = 0;
  // Lines that already end with CR LF, written as they stand.
  virtual void write_lines(std::string_view lines);
  // Groups of such lines, in order.
  virtual void write_line_groups(std::span<const std::string_view> groups);
  // Bytes of a file that is not made of lines (a statistics package's data file),
  // written as they stand.
  virtual void write_bytes(std::string_view bytes) = 0;
  // Lines placed at an offset rather than after what came before, so that several
  // threads may each write their own part of the file. begin_placed_lines says whether
  // the file takes them (a file that cannot seek does not); offsets count from where the
  // file stood then. place_lines may be called from several threads at once, and
  // end_placed_lines(size) makes the lines written after it follow the size bytes placed.
  virtual bool begin_placed_lines() { return false; }
  virtual void place_lines(std::uint64_t offset, std::string_view lines);
  virtual void end_placed_lines(std::uint64_t size);
  // Writes out what is buffered, makes it durable and replaces the name by the new
  // file; a failure is reported by a thrown FatalError and leaves the name as it was.
  virtual void close() = 0;
};

// A document name tried by the file dialog.
struct DocumentOpening {
  std::unique_ptr<DocumentFile> document;  // empty when the name cannot be used
  bool not_found = false;                  // nothing of that name exists
  std::string reason;                      // else why it cannot be read
};

// What a name offers as the output file.
struct OutputPlace {
  enum class Kind {
    absent,    // a new file can be created under it
    existing,  // a regular file that may be replaced
    unusable,  // neither: reason says why
  };
  Kind kind = Kind::absent;
  std::string reason;
};

struct OutputOpening {
  std::unique_ptr<OutputFile> output;  // empty when it cannot be created
  std::string reason;
};

struct FileServices {
  virtual ~FileServices() = default;
  // The document must be a readable regular file.
  virtual DocumentOpening try_open_document(const std::string& name) = 0;
  // Whether name can become the output file, without changing anything.
  virtual OutputPlace look_at_output(const std::string& name) = 0;
  // Creates the temporary file of an output to be named name.
  virtual OutputOpening try_open_output(const std::string& name) = 0;
  // True when the name denotes the document opened by try_open_document, however
  // spelled.
  virtual bool is_open_document(const std::string& name) = 0;
  // The name as it is found from any folder; as it stands where there are no folders.
  virtual std::string absolute_name(const std::string& name) { return name; }

  // The same for callers that have no dialog to ask again: a name that cannot be used
  // throws FatalError.
  std::unique_ptr<DocumentFile> open_document(const std::string& name);
  std::unique_ptr<OutputFile> open_output(const std::string& name);
};

}  // namespace kelvanto
