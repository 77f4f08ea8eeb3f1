#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/file_services.h"

namespace kelvanto {

// The file services on the host's file system. The output is written to a temporary
// file in the output's own folder (so that the final rename stays on one file system)
// and renamed over its name only when it is complete; the signal cleanup removes the
// temporary file when a signal ends the program first.
//
// A run that settles an output name removes the temporary files beside it that runs
// which did not finish left there (killed, or ended by a power failure), and says so
// through report.
class PosixFiles final : public FileServices {
 public:
  explicit PosixFiles(std::function<void(const std::string&)> report = {}) : report_(std::move(report)) {}
  DocumentOpening try_open_document(const std::string& name) override;
  OutputPlace look_at_output(const std::string& name) override;
  OutputOpening try_open_output(const std::string& name) override;
  bool is_open_document(const std::string& name) override;
  // A relative name is put after the current folder; links are not resolved, so the
  // name leads where it led.
  std::string absolute_name(const std::string& name) override;

 private:
  std::function<void(const std::string&)> report_;
  bool have_document_ = false;
  dev_t document_device_ = 0;
  ino_t document_inode_ = 0;
};

}  // namespace kelvanto
