#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/buffered_files.h"
#include "platform/file_services.h"

namespace kelvanto {

// File services over files held in memory, for tests: name to contents. An output is
// written to a temporary entry of files (its name followed by TEMPORARY_MARK and a
// number) that takes the output's name only when the output is closed complete.
class MemoryFiles final : public FileServices {
 public:
  static constexpr const char* TEMPORARY_MARK = ".kelvanto-";

  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  std::set<std::string> devices;  // names that exist but are no regular file
  // Names the file system refuses to read or create, with the system's reason (a
  // permission, a loop of symbolic links, a missing folder).
  std::map<std::string, std::string> refused;
  // When set, writing more than this many bytes to one output fails as a full disk.
  std::size_t output_limit = static_cast<std::size_t>(-1);
  // When set, asked before every read of a document's bytes (document name, offset):
  // true makes the read fail as a damaged disk does.
  std::function<bool(const std::string&, std::uint64_t)> read_fails;

  DocumentOpening try_open_document(const std::string& name) override;
  OutputPlace look_at_output(const std::string& name) override;
  OutputOpening try_open_output(const std::string& name) override;
  bool is_open_document(const std::string& name) override;

 private:
  std::string document_name_;
  int temporaries_made_ = 0;
};

// A document over its own copy of text, read through a buffer of buffer_size, so that
// lines longer than the buffer come in pieces.
std::unique_ptr<BufferedDocument> document_over(std::string text, std::size_t buffer_size = 1 << 16);

}  // namespace kelvanto
