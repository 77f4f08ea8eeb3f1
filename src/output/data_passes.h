#pragma once

#include <cstddef>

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
  // Threads for the passes over the data section; 0: one per hardware thread.
  int jobs = 0;
  // Bytes of the document read at a time; 0: chosen from jobs. The fuzzers read small
  // blocks, which cost little to make and put block ends among a few lines.
  std::size_t block_size = 0;
};

}  // namespace kelvanto
