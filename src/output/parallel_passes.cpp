#include "output/parallel_passes.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#include "base/run_errors.h"
#include "output/block_plan.h"
#include "output/case_reader.h"
#include "output/conversion_rules.h"
#include "output/data_shape.h"
#include "output/gathered_writes.h"
#include "output/line_piece_writer.h"
#include "output/loss_lines.h"
#include "output/pass_block.h"
#include "output/pass_kernels.h"
#include "output/pass_workers.h"

namespace kelvanto {

int hardware_jobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

PassSettings pass_settings(int requested_jobs) {
  PassSettings settings;
  settings.jobs = requested_jobs > 0 ? requested_jobs : hardware_jobs();
  return settings;
}

namespace {

// The census with the lines taken in document order: one block after another, read on
// the calling thread with one job or else by the threads that scan them. A line too
// long for a block is read here in pieces.
void census_in_order(DocumentFile& document, int variable_count, const PassSettings& settings,
                     const LinesDone& lines_done, CensusFigures& figures) {
  const PassKernels& kernels = pass_kernels();
  const int jobs = std::max(settings.jobs, 1);
  const std::size_t count = static_cast<std::size_t>(block_count(jobs));
  const std::size_t capacity = block_capacity(settings, count, CENSUS_BLOCK_COST);
  std::vector<Block> blocks(count);
  // A line of a block holds at most as many values as the block has bytes.
  const std::size_t entries = std::min(static_cast<std::size_t>(std::max(variable_count, 0)), capacity);
  const auto prepare = [&](Block& block) {
    make_block_buffers(block, capacity);
    block.maxima.resize(entries + 1);
  };
  // The ranges of the data pass are the census's blocks, when several threads read them.
  figures.ranges.longest_line = capacity;
  figures.ranges.complete = jobs > 1;
  const auto note_short = [&](std::int64_t case_number) {
    if (figures.short_case_count++ == 0) figures.first_short_case = case_number;
  };
  const auto note_long = [&](std::int64_t case_number) {
    if (figures.long_case_count++ == 0) figures.first_long_case = case_number;
  };
  const auto take = [&](Block& block) {
    if (block.short_count > 0) {
      note_short(figures.case_count + block.first_short);
      figures.short_case_count += block.short_count - 1;
    }
    if (block.long_count > 0) {
      note_long(figures.case_count + block.first_long);
      figures.long_case_count += block.long_count - 1;
    }
    add_later_tally(figures.losses, block.losses, figures.case_count);
    if (figures.ranges.complete) figures.ranges.add(block.extent.offset, block.size, block.lines);
    figures.case_count += block.lines;
    lines_done(block.lines);
    return false;
  };
  CaseRecord record;
  record.keep_tokens = false;
  LineLossCheck loss_check;
  const auto long_line = [&] {
    // What the line loses is looked at first, piece by piece; then the line is read again
    // as a case.
    LinePiece piece;
    if (!document.start_line(piece)) return true;
    figures.ranges.complete = false;
    loss_check.start_line(figures.case_count + 1);
    for (;;) {
      loss_check.take(piece.text, figures.losses);
      if (piece.last) break;
      piece = document.next_piece();
    }
    loss_check.end_line(figures.losses);
    document.step_back();
    if (!read_case(document, variable_count, record, figures.max_width, figures.max_decimals,
                   figures.max_int_part))
      return true;
    ++figures.case_count;
    if (record.values_found < variable_count)
      note_short(figures.case_count);
    else if (record.has_extra_value)
      note_long(figures.case_count);
    lines_done(1);
    return false;
  };
  run_blocks(
      document, blocks, capacity, jobs, prepare,
      [&](Block& block) {
        kernels.census_lines(block, variable_count);
        block.losses = LossTally{};
        tally_block_losses(block.text.data(), block.size, block.masks.data(), block.losses);
      },
      take, long_line);
  add_block_maxima(blocks, figures);
}

}  // namespace

CensusFigures census_pass(DocumentFile& document, int variable_count, const PassSettings& settings,
                          const LinesDone& lines_done) {
  const auto clear_figures = [variable_count] {
    CensusFigures figures;
    figures.max_width.assign(variable_count, 0);
    figures.max_decimals.assign(variable_count, 0);
    figures.max_int_part.assign(variable_count, 0);
    return figures;
  };
  CensusFigures figures = clear_figures();
  std::int64_t told = 0;
  if (!census_in_ranges(document, variable_count, settings, lines_done, figures, told)) {
    // The lines the census in ranges told already are not told again.
    figures = clear_figures();
    census_in_order(
        document, variable_count, settings,
        [&](std::int64_t lines) {
          const std::int64_t again = std::min(told, lines);
          told -= again;
          if (lines > again) lines_done(lines - again);
        },
        figures);
  }
  // The maxima were gathered apart: the widths are settled from them at the end.
  for (int i = 1; i <= variable_count; ++i)
    figures.max_width[i] =
        settled_width(figures.max_width[i], figures.max_int_part[i], figures.max_decimals[i]);
  return figures;
}

void data_pass(DocumentFile& document, const RunTables& tables, const PassSettings& settings,
               const LinesDone& lines_done,
               const std::function<void(std::span<const std::string_view>)>& write_line_groups) {
  const std::int64_t case_count = tables.case_count;
  if (case_count <= 0) return;
  const PassKernels& kernels = pass_kernels();
  const DataShape shape = data_shape(tables);
  const std::size_t line_size = shape.line_length + 2;
  const int jobs = std::max(settings.jobs, 1);
  const std::size_t count = static_cast<std::size_t>(block_count(jobs));
  const std::size_t capacity = block_capacity(settings, count, DATA_BLOCK_COST);
  std::int64_t written = 0;
  // Lines too long for a block, in the document or in the output, are written in
  // pieces of a block's size.
  LinePieceWriter long_lines(
      shape, block_capacity(settings, 1, DATA_BLOCK_COST),
      [&](std::string_view piece) { write_line_groups(std::span<const std::string_view>(&piece, 1)); });
  const auto long_line = [&] {
    if (!long_lines.write_next(document)) throw FatalError(DOCUMENT_CHANGED);
    lines_done(1);
    return ++written == case_count;
  };
  // Output lines longer than a block are all written so, one line at a time.
  if (line_size > capacity) {
    while (!long_line()) {
    }
    return;
  }
  std::vector<Block> blocks(count);
  // The stores of a block's last line may reach OUT_SLACK bytes past it.
  const std::size_t out_size = std::max(2 * capacity, line_size) / line_size * line_size + OUT_SLACK;
  const auto prepare = [&](Block& block) { make_block_buffers(block, capacity); };
  GatheredWrites writes(write_line_groups, out_size);

  const auto take = [&](Block& block) {
    for (;;) {
      const std::int64_t wanted = std::min(block.lines, case_count - written);
      if (wanted > 0) {
        writes.take(block.out, static_cast<std::size_t>(wanted) * line_size);
        written += wanted;
        lines_done(wanted);
      }
      // Lines after the cases of the census are not read, as a single pass would not.
      if (written == case_count) {
        writes.write_held();
        return true;
      }
      if (block.changed) {
        writes.write_held();
        throw FatalError(DOCUMENT_CHANGED);
      }
      if (block.resume_at >= block.size) return false;
      // The block's output was full: the rest of its lines are written here.
      kernels.data_lines(block, block.resume_at, shape);
    }
  };

  const auto long_document_line = [&] {
    writes.write_held();  // the lines before it go first
    return long_line();
  };

  run_blocks(
      document, blocks, capacity, jobs, prepare,
      [&](Block& block) {
        // The output is made when the block is first scanned: a document whose first line
        // is too long for a block makes none.
        if (block.out.empty()) block.out.resize(out_size);
        kernels.data_lines(block, 0, shape);
      },
      take, long_document_line);
  writes.write_held();
  if (written < case_count) throw FatalError(DOCUMENT_CHANGED);
}

}  // namespace kelvanto
