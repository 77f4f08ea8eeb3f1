#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "common/limits.h"

namespace kelvanto {

// The input document: read line by line, with one step back and a rewind.
struct DocumentFile {
  virtual ~DocumentFile() = default;
  // Fills text with the first LINE_LENGTH characters of the next line, blank-padded;
  // the rest of a longer line is skipped. False at the end of the document.
  virtual bool read_line(char (&text)[LINE_LENGTH]) = 0;
  // Goes back to the start of the line read last, so that it is read again.
  virtual void step_back() = 0;
  virtual void rewind() = 0;
};

// An output file written line by line; every line ends with CR LF. Its lines go to a
// temporary file beside it: the name itself is untouched until close() puts the
// complete file in its place. An output destroyed without close() leaves no trace, so
// an existing file of that name keeps its contents.
struct OutputFile {
  virtual ~OutputFile() = default;
  virtual void write_line(std::string_view line) = 0;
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

  // The same for callers that have no dialog to ask again: a name that cannot be used
  // throws FatalError.
  std::unique_ptr<DocumentFile> open_document(const std::string& name);
  std::unique_ptr<OutputFile> open_output(const std::string& name);
};

}  // namespace kelvanto
