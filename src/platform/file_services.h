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

// An output file written line by line; every line ends with CR LF.
struct OutputFile {
  virtual ~OutputFile() = default;
  virtual void write_line(std::string_view line) = 0;
  // Writes out what is buffered; a failure is reported by a thrown FatalError.
  virtual void close() = 0;
};

struct FileServices {
  virtual ~FileServices() = default;
  // A name exists when a file, directory or device of that name is present, or when
  // this run has opened a file of that name.
  virtual bool exists(const std::string& name) = 0;
  // Opening failures throw FatalError.
  virtual std::unique_ptr<DocumentFile> open_document(const std::string& name) = 0;
  // Creates the file when it is missing, else truncates it and writes from its start.
  virtual std::unique_ptr<OutputFile> open_output(const std::string& name) = 0;
  // True when the name denotes the document opened by open_document, however spelled.
  virtual bool is_open_document(const std::string& name) = 0;
};

}  // namespace kelvanto
