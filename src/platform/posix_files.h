#pragma once

#include <set>
#include <string>
#include <sys/types.h>

#include "platform/file_services.h"

namespace kelvanto {

// The file services on the host's file system.
class PosixFiles final : public FileServices {
 public:
  bool exists(const std::string& name) override;
  std::unique_ptr<DocumentFile> open_document(const std::string& name) override;
  std::unique_ptr<OutputFile> open_output(const std::string& name) override;
  bool is_open_document(const std::string& name) override;

 private:
  std::set<std::string> opened_;
  bool have_document_ = false;
  dev_t document_device_ = 0;
  ino_t document_inode_ = 0;
};

}  // namespace kelvanto
