#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/file_services.h"

namespace kelvanto {

// File services over files held in memory, for tests: name to contents.
class MemoryFiles final : public FileServices {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> devices;  // names that exist but hold no file
  // When set, writing more than this many bytes to an output fails as a full disk.
  std::size_t output_limit = static_cast<std::size_t>(-1);

  bool exists(const std::string& name) override;
  std::unique_ptr<DocumentFile> open_document(const std::string& name) override;
  std::unique_ptr<OutputFile> open_output(const std::string& name) override;
  bool is_open_document(const std::string& name) override;

 private:
  std::set<std::string> opened_;
  std::string document_name_;
};

}  // namespace kelvanto
