#include <algorithm>
#include <string_view>
#include <vector>

#include "base/run_errors.h"
#include "output/block_plan.h"
#include "output/data_shape.h"
#include "output/parallel_passes.h"
#include "output/pass_kernels.h"
#include "output/pass_workers.h"

namespace kelvanto {
namespace {

// The threads of the data pass in ranges. A file system takes the writes into one file
// one at a time (the file's lock), so that threads beyond those that keep its writes
// busy only wait, spinning in the kernel, and fewer, larger writes cost less. On
// document a of the bench (82 MB of output, 15 cores) the pass took about 21 ms with 4
// threads writing 400 kB at a time, 26 ms with 6 threads writing 200 kB, and 42 ms with
// 15 threads writing 100 kB.
constexpr std::size_t MOST_WRITING_THREADS = 4;

struct RangedPass {
  DocumentFile& document;
  const LineRanges& ranges;
  std::vector<std::int64_t> first_lines;  // of each range
  DataShape shape;
  std::size_t line_size;
  std::size_t capacity;
  const PassKernels& kernels;
  const PlaceLines& place;
  SharedItems& items;

  // The range's lines, read a block at a time: each block ends at its last line feed
  // (the range's last block at the range's end).
  void write_range(Block& block, std::size_t index) {
    const LineRange& range = ranges.ranges[index];
    std::uint64_t at = range.offset, left = range.size;
    std::int64_t line = first_lines[index];
    while (left > 0) {
      const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, capacity));
      if (document.read_extent(DocumentFile::LinesExtent{at, wanted, wanted}, block.text.data()) < wanted)
        throw FatalError(DOCUMENT_CHANGED);
      std::size_t size = wanted;
      // A range that no longer ends at a line's end (but at the document's) no longer
      // holds the census's lines.
      if (wanted == left && block.text[wanted - 1] != '\n' && index + 1 < ranges.ranges.size())
        throw FatalError(DOCUMENT_CHANGED);
      if (wanted < left) {
        const std::size_t last_feed = std::string_view(block.text.data(), wanted).rfind('\n');
        if (last_feed == std::string_view::npos) throw FatalError(DOCUMENT_CHANGED);
        size = last_feed + 1;
      }
      block.size = size;
      kernels.data_lines(block, 0, shape);
      for (;;) {
        if (line + block.lines > first_lines[index] + range.lines) throw FatalError(DOCUMENT_CHANGED);
        if (block.lines > 0) {
          const std::size_t bytes = static_cast<std::size_t>(block.lines) * line_size;
          place(static_cast<std::uint64_t>(line) * line_size, std::string_view(block.out.data(), bytes));
          line += block.lines;
          items.add_lines(block.lines);
        }
        if (block.changed) throw FatalError(DOCUMENT_CHANGED);
        if (block.resume_at >= block.size) break;
        // The block's output was full: the rest of its lines go next.
        kernels.data_lines(block, block.resume_at, shape);
      }
      at += size;
      left -= size;
    }
    if (line != first_lines[index] + range.lines) throw FatalError(DOCUMENT_CHANGED);
    // A last line without a line feed is the document's end, as the census found it.
    if (index + 1 == ranges.ranges.size() && range.size > 0) {
      char last[2];
      if (document.read_extent(DocumentFile::LinesExtent{at - 1, 2, 2}, last) == 2 && last[0] != '\n')
        throw FatalError(DOCUMENT_CHANGED);
    }
  }
};

}  // namespace

bool ranges_usable(const DocumentFile& document, const RunTables& tables, const PassSettings& settings,
                   const LineRanges& ranges) {
  if (settings.jobs <= 1 || !ranges.complete || ranges.ranges.empty() || tables.case_count <= 0 ||
      !document.reads_extents_anywhere())
    return false;
  std::int64_t lines = 0;
  for (const LineRange& range : ranges.ranges) lines += range.lines;
  const std::size_t line_size = data_shape(tables).line_length + 2;
  return lines == tables.case_count && line_size <= ranges.longest_line;
}

void data_pass_in_ranges(DocumentFile& document, const RunTables& tables, const PassSettings& settings,
                         const LineRanges& ranges, const LinesDone& lines_done, const PlaceLines& place) {
  SharedItems items(ranges.ranges.size());
  RangedPass pass{document,       ranges, {},   data_shape(tables), 0, ranges.longest_line,
                  pass_kernels(), place,  items};
  pass.line_size = pass.shape.line_length + 2;
  std::int64_t before = 0;
  std::uint64_t largest = 0;
  for (const LineRange& range : ranges.ranges) {
    pass.first_lines.push_back(before);
    before += range.lines;
    largest = std::max(largest, range.size);
  }
  // One block a thread, and no more threads than ranges or than keep the file's writes
  // busy. A block takes the threads' share of the memory for blocks, and at least the
  // census's block, so that every line fits it, but no more than the largest range.
  const std::size_t threads = std::min(
      {static_cast<std::size_t>(std::max(settings.jobs, 1)), MOST_WRITING_THREADS, ranges.ranges.size()});
  pass.capacity = static_cast<std::size_t>(std::min<std::uint64_t>(
      std::max(ranges.longest_line, block_capacity(settings, threads, DATA_BLOCK_COST)), largest));
  // The output of a block holds the lines of twice its text (and at least one line), so
  // that a block's lines go to the file in one write; the kernel writes any more in
  // further rounds.
  const std::size_t out_size =
      std::max(2 * pass.capacity, pass.line_size) / pass.line_size * pass.line_size + OUT_SLACK;
  // Each thread makes its block when it takes its first range, as in the census, whose
  // threads' memory it may so use again.
  std::vector<Block> blocks(std::max<std::size_t>(threads, 1));

  items.run(
      blocks.size(),
      [&](std::size_t worker, std::size_t index) {
        Block& block = blocks[worker];
        if (block.text.empty()) {
          make_block_buffers(block, pass.capacity);
          block.out.resize(out_size);
        }
        pass.write_range(block, index);
      },
      lines_done);
}

}  // namespace kelvanto
