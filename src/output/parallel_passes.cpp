#include "output/parallel_passes.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/run_errors.h"
#include "output/case_reader.h"
#include "output/conversion_rules.h"
#include "output/data_shape.h"
#include "output/pass_block.h"
#include "output/pass_kernels.h"

namespace kelvanto {
namespace {

// The memory all blocks together may take, whatever the number of threads, so that the
// run stays small: a block costs its text, its masks (two thirds of its text) and, in
// the data pass, its output (about twice its text). The passes' blocks are not held at
// the same time, so the census's blocks, which have no output, may be larger: fewer
// blocks are handed out for the same text.
constexpr std::size_t BLOCK_BUDGET = std::size_t{4} << 20;
constexpr std::size_t CENSUS_BLOCK_COST = 2;  // bytes of the budget per byte of text
constexpr std::size_t DATA_BLOCK_COST = 4;

std::size_t block_capacity(const PassSettings& settings, std::size_t blocks, std::size_t cost) {
  if (settings.block_size > 0) return std::max<std::size_t>(settings.block_size, 16);
  const std::size_t share = BLOCK_BUDGET / (cost * blocks) / 4096 * 4096;
  return std::clamp<std::size_t>(share, std::size_t{16} << 10, std::size_t{256} << 10);
}

std::vector<Block> make_blocks(std::size_t count, std::size_t capacity) {
  std::vector<Block> blocks(count);
  for (Block& block : blocks) {
    block.text.assign(capacity + BLOCK_SLACK, ' ');
    block.masks.resize((capacity + 63) / 64 + 1);
  }
  return blocks;
}

// Threads that run work(slot) for the slots handed to them.
class Workers {
 public:
  // The threads start when a second block waits: a document of one block is read on
  // the calling thread alone, without the cost of starting threads.
  Workers(int threads, std::size_t slots, std::function<void(std::size_t)> work)
      : threads_wanted_(threads), work_(std::move(work)), done_(slots, 1), errors_(slots) {}
  // Work in hand is finished (its blocks are in use until then); work not begun is
  // dropped.
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  void submit(std::size_t slot) {
    bool start = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[slot] = 0;
      queue_.push_back(slot);
      start = threads_.empty() && queue_.size() >= 2;
    }
    // A thread the system refuses is no failure: the calling thread takes the work that
    // waits for it.
    try {
      if (start)
        for (int t = 0; t < threads_wanted_; ++t) threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
    }
    ready_.notify_one();
  }
  // Waits for slot's work; while it is not done, the waiting thread takes work that no
  // thread has begun rather than sleep.
  void wait(std::size_t slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (done_[slot] == 0) {
      if (queue_.empty()) {
        finished_.wait(lock);
        continue;
      }
      const std::size_t other = queue_.front();
      queue_.pop_front();
      lock.unlock();
      run(other);
      lock.lock();
    }
    if (errors_[slot]) std::rethrow_exception(std::exchange(errors_[slot], nullptr));
  }

 private:
  void serve() {
    for (;;) {
      std::size_t slot;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        slot = queue_.front();
        queue_.pop_front();
      }
      run(slot);
    }
  }

  void run(std::size_t slot) {
    std::exception_ptr error;
    try {
      work_(slot);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[slot] = 1;
      errors_[slot] = error;
    }
    finished_.notify_one();
  }

  int threads_wanted_;
  std::function<void(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable ready_, finished_;
  std::deque<std::size_t> queue_;
  std::vector<char> done_;
  std::vector<std::exception_ptr> errors_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Reads the document block after block; scan(block) runs on a worker (or here, with one
// job), take(block) here in document order, and long_line() here for a line that does
// not fit a block. take and long_line return true when the pass needs nothing more.
template <typename Scan, typename Take, typename LongLine>
void run_blocks(DocumentFile& document, std::vector<Block>& blocks, std::size_t capacity, int jobs, Scan scan,
                Take take, LongLine long_line) {
  const auto read = [&](Block& block, bool& too_long) {
    block.size = document.read_lines(block.text.data(), capacity, too_long);
    return block.size > 0;
  };
  if (jobs <= 1 || blocks.size() < 2) {
    Block& block = blocks[0];
    for (;;) {
      bool too_long = false;
      if (!read(block, too_long)) {
        if (!too_long || long_line()) return;
        continue;
      }
      scan(block);
      if (take(block)) return;
    }
  }
  // Each thread reads its own block: the calling thread only finds where the blocks
  // stand, so that the reading is shared out too.
  const int threads = std::min(jobs, static_cast<int>(blocks.size()) - 1);
  Workers workers(threads, blocks.size(), [&](std::size_t slot) {
    Block& block = blocks[slot];
    if (block.extent.unread > 0) block.size = document.read_extent(block.extent, block.text.data());
    scan(block);
  });
  const auto plan = [&](Block& block, bool& too_long) {
    block.extent = document.plan_lines(block.text.data(), capacity, too_long);
    block.size = block.extent.size;
    return block.size > 0;
  };
  std::size_t issued = 0, taken = 0;
  bool reading = true, long_line_next = false;
  for (;;) {
    while (reading && issued - taken < blocks.size()) {
      const std::size_t slot = issued % blocks.size();
      bool too_long = false;
      if (!plan(blocks[slot], too_long)) {
        reading = false;
        long_line_next = too_long;
        break;
      }
      workers.submit(slot);
      ++issued;
    }
    if (taken == issued) {
      // Every block before the long line is taken: it is read here, in its turn.
      if (!long_line_next || long_line()) return;
      long_line_next = false;
      reading = true;
      continue;
    }
    const std::size_t slot = taken % blocks.size();
    workers.wait(slot);
    if (take(blocks[slot])) return;
    ++taken;
  }
}

// One block more than threads, so that a thread finds a block read while the calling
// thread writes out another; no more than the memory for blocks holds at their least
// size, so that a large --jobs does not make the run large.
constexpr int MOST_BLOCKS = static_cast<int>(BLOCK_BUDGET / (DATA_BLOCK_COST * (std::size_t{16} << 10)));

int block_count(int jobs) { return jobs <= 1 ? 1 : std::min(jobs + 1, MOST_BLOCKS); }

// The output of blocks taken in turn, held until several can go to the file in one
// write: a file system has a cost for every write. A held block's output is swapped
// for a spare, so that the block is free to be read into again at once.
class GatheredWrites {
 public:
  using WriteGroups = std::function<void(std::span<const std::string_view>)>;
  GatheredWrites(const WriteGroups& write_groups, std::size_t out_size) : write_groups_(write_groups) {
    // About this many bytes a write; a block's output that large alone is not held.
    constexpr std::size_t GATHERED = std::size_t{256} << 10;
    const std::size_t spares = out_size == 0 ? 0 : (GATHERED + out_size - 1) / out_size - 1;
    spares_.assign(spares, std::vector<char>(out_size));
    held_.reserve(spares);
    views_.reserve(spares + 1);
  }
  // Lines at the start of out, which is then free for the next lines.
  void take(std::vector<char>& out, std::size_t size) {
    views_.emplace_back(out.data(), size);
    if (spares_.empty()) return write_held();
    held_.push_back(std::move(out));
    out = std::move(spares_.back());
    spares_.pop_back();
  }
  void write_held() {
    if (!views_.empty()) write_groups_(views_);
    views_.clear();
    for (std::vector<char>& out : held_) spares_.push_back(std::move(out));
    held_.clear();
  }

 private:
  const WriteGroups& write_groups_;
  std::vector<std::vector<char>> spares_, held_;
  std::vector<std::string_view> views_;
};

}  // namespace

int hardware_jobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

PassSettings pass_settings(int requested_jobs) {
  PassSettings settings;
  settings.jobs = requested_jobs > 0 ? requested_jobs : hardware_jobs();
  return settings;
}

CensusFigures census_pass(DocumentFile& document, int variable_count, const PassSettings& settings,
                          const LinesDone& lines_done) {
  CensusFigures figures;
  figures.max_width.assign(variable_count, 0);
  figures.max_decimals.assign(variable_count, 0);
  figures.max_int_part.assign(variable_count, 0);
  const PassKernels& kernels = pass_kernels();
  const int jobs = std::max(settings.jobs, 1);
  const std::size_t count = static_cast<std::size_t>(block_count(jobs));
  const std::size_t capacity = block_capacity(settings, count, CENSUS_BLOCK_COST);
  std::vector<Block> blocks = make_blocks(count, capacity);
  for (Block& block : blocks) {
    block.widths.resize(static_cast<std::size_t>(variable_count) + 1);
    block.decimals.resize(static_cast<std::size_t>(variable_count) + 1);
    block.int_parts.resize(static_cast<std::size_t>(variable_count) + 1);
    block.figure_maxima.resize((4 * static_cast<std::size_t>(variable_count) + 15) / 16 * 16);
    block.line_figures.resize(2 * block.figure_maxima.size());  // two lines, taking turns
  }
  const auto note_short = [&](std::int64_t case_number) {
    if (figures.short_case_count++ == 0) figures.first_short_case = case_number;
  };
  const auto note_long = [&](std::int64_t case_number) {
    if (figures.long_case_count++ == 0) figures.first_long_case = case_number;
  };
  const auto take = [&](Block& block) {
    for (int i = 1; i <= variable_count; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      figures.max_width[i] = std::max(figures.max_width[i], block.widths[k]);
      figures.max_decimals[i] = std::max(figures.max_decimals[i], block.decimals[k]);
      figures.max_int_part[i] = std::max(figures.max_int_part[i], block.int_parts[k]);
    }
    if (block.short_count > 0) {
      note_short(figures.case_count + block.first_short);
      figures.short_case_count += block.short_count - 1;
    }
    if (block.long_count > 0) {
      note_long(figures.case_count + block.first_long);
      figures.long_case_count += block.long_count - 1;
    }
    figures.case_count += block.lines;
    lines_done(block.lines);
    return false;
  };
  CaseRecord record;
  record.keep_tokens = false;
  const auto long_line = [&] {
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
      document, blocks, capacity, jobs, [&](Block& block) { kernels.census_lines(block, variable_count); },
      take, long_line);
  // The blocks' maxima are taken in any order: the widths are settled from them at the end.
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
  int jobs = std::max(settings.jobs, 1);
  std::size_t count = static_cast<std::size_t>(block_count(jobs));
  std::size_t capacity = block_capacity(settings, count, DATA_BLOCK_COST);
  // Output lines much longer than a block are written one block at a time by one thread:
  // their memory is that of a few lines, not of a few lines per thread.
  if (line_size > capacity) {
    jobs = 1;
    count = 1;
    capacity = block_capacity(settings, 1, DATA_BLOCK_COST);
  }
  std::vector<Block> blocks = make_blocks(count, capacity);
  // The stores of a block's last line may reach OUT_SLACK bytes past it.
  const std::size_t out_size = std::max(2 * capacity, line_size) / line_size * line_size + OUT_SLACK;
  for (Block& block : blocks) block.out.resize(out_size);
  GatheredWrites writes(write_line_groups, out_size);
  std::int64_t written = 0;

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

  // A line too long for a block: read in pieces, its fields laid out the same way.
  CaseRecord record;
  PerVariable widths, places, int_parts;
  std::vector<FoundValue> values(static_cast<std::size_t>(tables.variable_count) + 1);
  std::string line(shape.line_length + 8 + 2, ' ');
  const auto long_line = [&] {
    writes.write_held();  // the lines before it go first
    widths = tables.max_width;
    places = tables.max_decimals;
    int_parts.assign(tables.variable_count, 0);
    if (!read_case(document, tables.variable_count, record, widths, places, int_parts))
      throw FatalError(DOCUMENT_CHANGED);
    for (int i = 1; i <= tables.variable_count; ++i)
      if (widths[i] != tables.max_width[i] || places[i] != tables.max_decimals[i])
        throw FatalError(DOCUMENT_CHANGED);
    for (int i = 1; i <= record.values_found; ++i) {
      FoundValue& value = values[static_cast<std::size_t>(i - 1)];
      value.missing = record.case_missing[i];
      value.begin = static_cast<std::size_t>(std::max(record.case_tokens[i].column - 1, 0));
      value.length = record.case_tokens[i].length;
    }
    char* const text = line.data() + 8;
    std::memcpy(text, shape.blank.data(), shape.line_length);
    put_fields(shape, text, values.data(), record.values_found, record.text);
    text[shape.line_length] = '\r';
    text[shape.line_length + 1] = '\n';
    const std::string_view lines(text, line_size);
    write_line_groups(std::span<const std::string_view>(&lines, 1));
    lines_done(1);
    return ++written == case_count;
  };

  run_blocks(
      document, blocks, capacity, jobs, [&](Block& block) { kernels.data_lines(block, 0, shape); }, take,
      long_line);
  writes.write_held();
  if (written < case_count) throw FatalError(DOCUMENT_CHANGED);
}

}  // namespace kelvanto
