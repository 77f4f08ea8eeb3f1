#pragma once

#include <string>

#include "platform/file_services.h"

namespace kelvanto {

// The file services of the page. The names that exist are those of the files and
// folders the user chose or dropped. The document is read from its file in slices, so
// that it is never held whole. The output goes to a file the user picks, or is kept
// for a download; only a completed output lands there: a run that ends before it closes
// its output leaves the picked file as it was and offers no download.
class WebFiles final : public FileServices {
 public:
  DocumentOpening try_open_document(const std::string& name) override;
  OutputPlace look_at_output(const std::string& name) override;
  OutputOpening try_open_output(const std::string& name) override;
  bool is_open_document(const std::string& name) override;

 private:
  bool have_document_ = false;
  std::string document_name_;
};

}  // namespace kelvanto
