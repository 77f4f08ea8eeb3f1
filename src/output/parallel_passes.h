#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "base/line_ranges.h"
#include "base/one_based.h"
#include "base/tables.h"
#include "output/document_losses.h"
#include "platform/file_services.h"

namespace kelvanto {

// How the passes over the data section share out their work: the lines are read in
// blocks of whole lines, and the blocks are scanned (and, in the data pass, written
// out) by up to jobs threads; what they find is put together in document order, so that
// it is the same at any count. With one job everything runs on the calling thread.
struct PassSettings {
  int jobs = 1;
  std::size_t block_size = 0;  // bytes read at a time; 0: chosen from jobs
};

// The threads the processor runs at once (at least 1).
int hardware_jobs();
// The settings for a requested number of jobs; 0 asks for one per hardware thread.
PassSettings pass_settings(int requested_jobs);

// What the census finds in the data section.
struct CensusFigures {
  std::int64_t case_count = 0;
  OneBased<int> max_width;
  OneBased<int> max_decimals;
  OneBased<int> max_int_part;
  // Cases with fewer or with more values than variables: how many, and the number
  // (from 1) of the first among the cases.
  std::int64_t short_case_count = 0;
  std::int64_t first_short_case = 0;
  std::int64_t long_case_count = 0;
  std::int64_t first_long_case = 0;
  // What the lines lose, the lines numbered as the cases are.
  LossTally losses;
  // Where the lines stand, for a data pass whose threads each write their own part.
  LineRanges ranges;
};

// Called from the calling thread with the number of lines just dealt with.
using LinesDone = std::function<void(std::int64_t lines)>;

// Reads every line from the document's position to its end, one case a line.
CensusFigures census_pass(DocumentFile& document, int variable_count, const PassSettings& settings,
                          const LinesDone& lines_done);

// The census with the section cut into ranges of its bytes, each range's lines those
// that start in it: threads take the ranges from a shared count and scan them; their
// figures are put together in document order once all have ended, and figures (its
// maxima of length variable_count, all else clear) holds them with the ranges for the
// data pass. False, with lines_told the lines told to lines_done so far, where it
// cannot be used: one job, a document not read in extents or of no known end, or a line
// too long for a block (which the census in order reads in pieces).
bool census_in_ranges(DocumentFile& document, int variable_count, const PassSettings& settings,
                      const LinesDone& lines_done, CensusFigures& figures, std::int64_t& lines_told);

// Reads tables.case_count lines from the document's position and hands their
// fixed-column lines, each ended with CR LF, to write_line_groups in document order
// (several blocks' lines at a time). A line too long for a block, in the document or
// in the output, is handed on in pieces of a block's size, each a group of its own,
// the last ending with CR LF. The fields are those the census measured: a value that
// no longer fits its field, or a document that ends early, means the document changed,
// and ends the pass with the fatal error (after the lines before it were handed on).
void data_pass(DocumentFile& document, const RunTables& tables, const PassSettings& settings,
               const LinesDone& lines_done,
               const std::function<void(std::span<const std::string_view>)>& write_line_groups);

// Whether data_pass_in_ranges can write the data lines of tables.case_count lines in the
// census's ranges: several jobs, ranges that hold every case, a document whose ranges any
// thread may read, and output lines that fit a block.
bool ranges_usable(const DocumentFile& document, const RunTables& tables, const PassSettings& settings,
                   const LineRanges& ranges);

// Writes the data lines at an offset from the first data line; called from any thread.
using PlaceLines = std::function<void(std::uint64_t offset, std::string_view lines)>;

// The data pass with every thread writing its own part: the threads take the ranges in
// turn from a shared count, read them, and place their lines at the lines before the
// range times the line length. The lines are those data_pass writes; a range whose
// lines no longer fit their fields or are no longer the census's ends the pass with the
// fatal error (the lines placed before are not to be used).
void data_pass_in_ranges(DocumentFile& document, const RunTables& tables, const PassSettings& settings,
                         const LineRanges& ranges, const LinesDone& lines_done, const PlaceLines& place);

}  // namespace kelvanto
