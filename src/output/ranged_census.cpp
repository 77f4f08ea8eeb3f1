#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "output/block_plan.h"
#include "output/loss_lines.h"
#include "output/parallel_passes.h"
#include "output/pass_kernels.h"
#include "output/pass_workers.h"

namespace kelvanto {
namespace {

// What the census finds in one range of the data section, its lines numbered from the
// range's first.
struct RangeFigures {
  std::uint64_t offset = 0, size = 0;
  std::int64_t lines = 0;
  std::int64_t short_count = 0, first_short = 0;
  std::int64_t long_count = 0, first_long = 0;
  LossTally losses;
};

// Bytes read past a range's end to find where its last line ends.
constexpr std::size_t RANGE_SPARE = 4096;

// A line too long for a block: the census in ranges gives way to the census in order,
// which reads such a line in pieces.
struct LineTooLong {};

struct RangedCensus {
  DocumentFile& document;
  int variable_count;
  std::uint64_t start;       // the section's first line
  std::uint64_t range_size;  // the bytes of the document each range starts its lines in
  std::size_t range_count;
  std::size_t capacity;  // of a block's text
  std::size_t entries;   // of a block's maxima
  const PassKernels& kernels;
  SharedItems& items;
  std::vector<RangeFigures>& found;
  std::vector<Block>& blocks;  // one a thread, made by its thread

  // Where the first line that starts at or after offset `from + 1` starts, looking no
  // further than limit (limit when no line starts before it). It looks through a small
  // buffer of its own, so that a range within one long line makes no block.
  std::uint64_t next_line_start(std::uint64_t from, std::uint64_t limit) {
    char buffer[4096];
    while (from < limit) {
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - from));
      const std::size_t got = document.read_extent({from, wanted, wanted}, buffer);
      const std::size_t feed = std::string_view(buffer, got).find('\n');
      if (feed != std::string_view::npos) return std::min(from + feed + 1, limit);
      if (got < wanted) return limit;  // the document ends first
      from += got;
    }
    return limit;
  }

  // The lines of range `index`: those that start within its bytes. Its last line may go
  // on past them, up to its line feed or the document's end.
  void take_range(std::size_t worker, std::size_t index) {
    RangeFigures& range = found[index];
    const std::uint64_t first = start + index * range_size;
    const std::uint64_t limit =
        index + 1 == range_count ? std::numeric_limits<std::uint64_t>::max() : first + range_size;
    // A range's first line starts where the byte before it is a line feed.
    std::uint64_t at = index == 0 ? start : next_line_start(first - 1, limit);
    range.offset = at;
    if (at >= limit) return;
    // A thread makes its block when it first needs it: a range within one long line
    // makes none.
    Block& block = blocks[worker];
    if (block.text.empty()) {
      make_block_buffers(block, capacity);
      block.maxima.resize(entries + 1);
    }
    bool whole_block = false;  // the range's last line goes on past the spare bytes
    while (at < limit) {
      const std::uint64_t left = limit - at;  // lines that start less than this past at are the range's
      const std::size_t wanted = !whole_block && capacity > RANGE_SPARE && left < capacity - RANGE_SPARE
                                     ? static_cast<std::size_t>(left) + RANGE_SPARE
                                     : capacity;
      const std::size_t got = document.read_extent({at, wanted, wanted}, block.text.data());
      if (got == 0) break;
      const std::string_view text(block.text.data(), got);
      // The range's last line ends at the first line feed from the byte before limit on.
      const std::size_t last_feed =
          left - 1 < got ? text.find('\n', static_cast<std::size_t>(left - 1)) : std::string_view::npos;
      bool last = true;
      std::size_t size = got;
      if (last_feed != std::string_view::npos) {
        size = last_feed + 1;
      } else if (got == wanted) {
        // The read ends within a line: the lines before it are taken now.
        const std::size_t feed = text.rfind('\n');
        if (feed == std::string_view::npos) {
          if (wanted == capacity) throw LineTooLong{};
          whole_block = true;
          continue;
        }
        size = feed + 1;
        last = false;
      }
      take_block(block, size, range);
      whole_block = false;
      at += size;
      if (last) break;
    }
  }

  void take_block(Block& block, std::size_t size, RangeFigures& range) {
    block.size = size;
    kernels.census_lines(block, variable_count);
    LossTally losses;
    tally_block_losses(block.text.data(), block.size, block.masks.data(), losses);
    if (block.short_count > 0 && range.short_count == 0) range.first_short = range.lines + block.first_short;
    if (block.long_count > 0 && range.long_count == 0) range.first_long = range.lines + block.first_long;
    range.short_count += block.short_count;
    range.long_count += block.long_count;
    add_later_tally(range.losses, losses, range.lines);
    range.lines += block.lines;
    range.size += size;
    items.add_lines(block.lines);
  }
};

// Frees the blocks and gives the memory the threads took back to the system: what a
// thread frees stays with that thread's own pool, which the threads of the data pass
// may not be given, so that the two passes' blocks would add up.
void release_thread_memory(std::vector<Block>& blocks) {
  std::vector<Block>().swap(blocks);
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// At most this many ranges, so that what the census keeps of them does not grow with
// the document.
constexpr std::size_t MOST_CENSUS_RANGES = 1024;

}  // namespace

bool census_in_ranges(DocumentFile& document, int variable_count, const PassSettings& settings,
                      const LinesDone& lines_done, CensusFigures& figures, std::int64_t& lines_told) {
  const int jobs = std::max(settings.jobs, 1);
  if (jobs <= 1 || !document.reads_extents_anywhere()) return false;
  const std::uint64_t start = document.next_line_offset(), end = document.end_offset();
  if (end <= start) return false;
  const std::uint64_t bytes = end - start;
  // The blocks as large as the census in order makes them, so that a line fits a block
  // of either census alike; no larger than the section, so that a small one costs little.
  const std::size_t capacity =
      block_capacity(settings, static_cast<std::size_t>(block_count(jobs)), CENSUS_BLOCK_COST);
  // Ranges of at least a few blocks, so that the reads past a range's end to find its
  // last line's end are few.
  const std::uint64_t range_size = std::max<std::uint64_t>(
      4 * std::uint64_t{capacity}, (bytes + MOST_CENSUS_RANGES - 1) / MOST_CENSUS_RANGES);
  const std::size_t range_count = static_cast<std::size_t>((bytes + range_size - 1) / range_size);
  const std::size_t workers = std::min<std::size_t>(
      {static_cast<std::size_t>(jobs), static_cast<std::size_t>(block_count(jobs)), range_count});
  const std::size_t text_capacity =
      static_cast<std::size_t>(std::min<std::uint64_t>(capacity, bytes + RANGE_SPARE));

  SharedItems items(range_count);
  std::vector<RangeFigures> found(range_count);
  std::vector<Block> blocks(workers);
  RangedCensus census{document,
                      variable_count,
                      start,
                      range_size,
                      range_count,
                      text_capacity,
                      std::min(static_cast<std::size_t>(std::max(variable_count, 0)), text_capacity),
                      pass_kernels(),
                      items,
                      found,
                      blocks};
  // A first line too long for a block sends the census in order at once, before any
  // thread starts.
  const std::uint64_t past_block = start + census.capacity + 1;
  if (bytes > census.capacity && census.next_line_start(start, past_block) == past_block) return false;
  try {
    items.run(
        workers, [&](std::size_t worker, std::size_t index) { census.take_range(worker, index); },
        [&](std::int64_t lines) {
          lines_told += lines;
          lines_done(lines);
        });
  } catch (const LineTooLong&) {
    release_thread_memory(blocks);
    return false;
  }

  // The maxima are the same in any order; the ranges' counts and first places are put
  // together in document order.
  add_block_maxima(blocks, figures);
  release_thread_memory(blocks);
  figures.ranges.longest_line = capacity;
  figures.ranges.complete = true;
  for (const RangeFigures& range : found) {
    if (range.short_count > 0 && figures.short_case_count == 0)
      figures.first_short_case = figures.case_count + range.first_short;
    if (range.long_count > 0 && figures.long_case_count == 0)
      figures.first_long_case = figures.case_count + range.first_long;
    figures.short_case_count += range.short_count;
    figures.long_case_count += range.long_count;
    add_later_tally(figures.losses, range.losses, figures.case_count);
    if (range.lines > 0) figures.ranges.add(range.offset, range.size, range.lines);
    figures.case_count += range.lines;
  }
  return true;
}

}  // namespace kelvanto
