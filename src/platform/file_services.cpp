#include "platform/file_services.h"

#include "base/run_errors.h"

namespace kelvanto {

std::unique_ptr<DocumentFile> FileServices::open_document(const std::string& name) {
  DocumentOpening opening = try_open_document(name);
  if (!opening.document)
    throw FatalError("cannot open " + name + ": " +
                     (opening.not_found ? std::string("No such file or directory") : opening.reason));
  return std::move(opening.document);
}

std::unique_ptr<OutputFile> FileServices::open_output(const std::string& name) {
  OutputOpening opening = try_open_output(name);
  if (!opening.output) throw FatalError("cannot create " + name + ": " + opening.reason);
  return std::move(opening.output);
}

}  // namespace kelvanto
