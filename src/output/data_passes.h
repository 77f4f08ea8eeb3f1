#pragma once

#include "output/output_sink.h"
#include "platform/file_services.h"
#include "ui/ui.h"

namespace kelvanto {

// The output part of a run: the census and the data pass read the document's data
// section, and the dictionary and the data lines go to the output.
struct DataPasses {
  Ui& ui;
  DocumentFile& document;
  OutputSink& output;
};

}  // namespace kelvanto
