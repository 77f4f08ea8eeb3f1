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
#include "output/field_text.h"
#include "output/line_window.h"
#include "output/loss_lines.h"
#include "output/value_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kelvanto {
namespace {

// Bytes after a block's text that may be read: the word-wide field stores read up to
// PIECE_SLACK bytes past a token.
constexpr std::size_t BLOCK_SLACK = 64;

// The memory all blocks together may take, whatever the number of threads, so that the
// run stays small: a block costs its text, its masks (two thirds of its text) and, in
// the data pass, its output (about twice its text). The passes' blocks are not held at
// the same time, so the census's blocks, which have no output, may be larger: fewer
// blocks are handed out for the same text.
constexpr std::size_t BLOCK_BUDGET = std::size_t{4} << 20;
constexpr std::size_t CENSUS_BLOCK_COST = 2;  // bytes of the budget per byte of text
constexpr std::size_t DATA_BLOCK_COST = 4;

// One block of whole lines and what a pass found in it. Every buffer is made by the
// calling thread before the threads start, so that they allocate nothing.
struct Block {
  std::vector<char> text;  // capacity + BLOCK_SLACK
  std::size_t size = 0;
  // Where the block stands in the document, when its thread is to read it.
  DocumentFile::LinesExtent extent;
  std::vector<ClassMasks> masks;
  std::int64_t lines = 0;  // lines dealt with

  // Census: the maxima of the block's tokens, and its uneven lines. A line of the block
  // holds at most as many values as it has bytes, so the tables have an entry for each
  // variable up to the block's capacity, not for each variable of the document; only
  // the first `reached` entries (the values of the block's longest line) are in use.
  std::vector<int> widths, decimals, int_parts;
  std::vector<std::uint8_t> line_figures, figure_maxima;  // 16 bytes at a time
  int reached = 0;
  std::int64_t short_count = 0, first_short = 0;
  std::int64_t long_count = 0, first_long = 0;
  // What its lines lose, numbered from its first line.
  LossTally losses;

  // Data pass: the lines written, where the block's unwritten lines begin, and whether
  // the scan stopped at a line whose values no longer fit their fields.
  std::vector<char> out;
  std::size_t out_used = 0;
  std::size_t resume_at = 0;
  bool changed = false;
};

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

// Calls, for each line of a block's classified text from `from` on, on_window(begin,
// window) for a line that ends within 64 bytes of its start (where with_window is true)
// and on_line(begin, end) for any other, until one returns false; returns where the
// line it stopped at begins (size when it went through). The masks' entry after the
// text's last one must be clear, since a line's window reads it.
template <bool with_window, typename OnWindow, typename OnLine>
[[gnu::always_inline]] inline std::size_t walk_lines(const Block& block, std::size_t from, int max_values,
                                                     OnWindow on_window, OnLine on_line) {
  // Held apart from the block: the passes' byte stores could be to any of its members,
  // so that they would be read again for every line.
  const ClassMasks* const masks = block.masks.data();
  const std::size_t size = block.size;
  const auto feeds = [masks](std::size_t i) { return masks[i].line_feeds; };
  std::size_t at = from;
  while (at < size) {
    LineWindow window;
    if (with_window && line_window(masks, at, max_values, window)) [[likely]] {
      if (!on_window(at, window)) return at;
      at += window.length + 1;
    } else {
      const std::size_t end = next_set(feeds, at, size);
      if (!on_line(at, end)) return at;
      at = end + 1;
    }
  }
  return size;
}

// The masks of a block's text, and a clear entry after them, which a line's window
// reads (walk_lines).
void classify_block(Block& block) {
  classify(best_kernel(), block.text.data(), block.size, block.masks.data());
  block.masks[(block.size + 63) / 64] = ClassMasks{};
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

// The figures of a line's values go as bytes into a line of figures, four to a value
// (width, integer part, the characters after the integer part, none), and are taken into the block's maxima
// 16 bytes at a time a line later: lines take turns between two lines of figures, so that the wide loads do
// not wait for the narrow stores just made. Entries past a line's values are those of earlier lines of the
// block, whose maxima are taken already. A figure too large for a byte is taken into the block's maxima at
// once.
inline void take_line_figures(const std::uint8_t* line, std::uint8_t* maxima, std::size_t bytes) {
#ifdef __SSE2__
  for (std::size_t at = 0; at < bytes; at += 16) {
    const __m128i figures = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + at));
    __m128i* const most = reinterpret_cast<__m128i*>(maxima + at);
    _mm_storeu_si128(most, _mm_max_epu8(_mm_loadu_si128(most), figures));
  }
#else
  for (std::size_t at = 0; at < bytes; ++at) maxima[at] = std::max(maxima[at], line[at]);
#endif
}

// The census of a block: the lines' token maxima and uneven lines. A line that ends
// within 64 bytes of its start is seen through one window of the masks; a longer one, or
// a last line without a line feed, goes through scan_values.
[[gnu::always_inline]] inline void census_lines(Block& block, int variable_count) {
  // The entries the block's last census set; all others are clear still. A figure
  // store is at a value's entry, and the 16-byte maxima take only clear bytes past the
  // line's values, so that none is set past the values of the longest line.
  const std::size_t used = static_cast<std::size_t>(block.reached);
  const std::size_t figures_half = block.figure_maxima.size();
  std::fill_n(block.widths.begin(), used, 0);
  std::fill_n(block.decimals.begin(), used, 0);
  std::fill_n(block.int_parts.begin(), used, 0);
  std::fill_n(block.line_figures.begin(), 4 * used, 0);
  std::fill_n(block.line_figures.begin() + static_cast<std::ptrdiff_t>(figures_half), 4 * used, 0);
  std::fill_n(block.figure_maxima.begin(), 4 * used, 0);
  int* const widths = block.widths.data();
  int* const decimals = block.decimals.data();
  int* const int_parts = block.int_parts.data();
  std::uint8_t* line_figures = block.line_figures.data();
  std::uint8_t* earlier_figures = line_figures + block.figure_maxima.size();
  std::size_t earlier_bytes = 0;
  std::uint8_t* const maxima = block.figure_maxima.data();
  const ClassMasks* const masks = block.masks.data();
  // The counts are kept here and put in the block at the end, so that the figures' byte
  // stores do not make them be read again for every line.
  std::int64_t lines = 0, short_count = 0, first_short = 0, long_count = 0, first_long = 0;
  int reached = 0;
  // A value's figures; a caret's count as none. Made with two products: length in the
  // bytes 0 and 2, int_part added in byte 1 and taken from byte 2 (the bytes cannot
  // carry into each other below 256). The characters after the integer part are the
  // point and the decimals, or none: their most, less one where there are any, is the
  // most decimals, and they cost less to find than the decimals themselves.
  const auto figures_of = [](int length, int int_part, bool missing) KELVANTO_INLINE {
    const std::uint32_t figures =
        static_cast<std::uint32_t>(length) * 0x10001u + static_cast<std::uint32_t>(int_part) * 0xffff0100u;
    return figures & (missing ? 0u : ~0u);
  };
  const auto end_line = [&](int found, bool extra) KELVANTO_INLINE {
    take_line_figures(earlier_figures, maxima, earlier_bytes);
    earlier_bytes = 4 * static_cast<std::size_t>(found);
    reached = std::max(reached, found);
    std::swap(line_figures, earlier_figures);
    ++lines;
    if (found < variable_count) {
      if (short_count++ == 0) first_short = lines;
    } else if (extra) {
      if (long_count++ == 0) first_long = lines;
    }
    return true;
  };
  walk_lines<true>(
      block, 0, variable_count,
      [&](std::size_t, const LineWindow& window) KELVANTO_INLINE {
        // Every value of the line is within the window, and shorter than it.
        std::uint64_t starts = window.starts, ends = window.ends;
        std::uint8_t* figures_at = line_figures;
        while (starts != 0) {
          const auto [first, length, int_part] = take_window_value(starts, ends, window.points);
          const std::uint32_t figures = figures_of(length, int_part, ((window.carets >> first) & 1) != 0);
          std::memcpy(figures_at, &figures, sizeof figures);
          figures_at += sizeof figures;
        }
        return end_line(static_cast<int>(figures_at - line_figures) / 4, window.extra);
      },
      [&](std::size_t begin, std::size_t end) KELVANTO_INLINE {
        bool extra = false;
        const int found = scan_values(masks, begin, end, variable_count, extra,
                                      [&](int k, std::size_t, int length, int int_part, int places,
                                          bool missing, bool) KELVANTO_INLINE {
                                        std::uint32_t figures = figures_of(length, int_part, missing);
                                        if (length > 255) [[unlikely]] {
                                          // Too large for a byte: into the block's maxima at once.
                                          if (!missing) {
                                            widths[k] = std::max(widths[k], length);
                                            decimals[k] = std::max(decimals[k], places);
                                            int_parts[k] = std::max(int_parts[k], int_part);
                                          }
                                          figures = 0;
                                        }
                                        std::memcpy(line_figures + 4 * k, &figures, sizeof figures);
                                      });
        return end_line(found, extra);
      });
  block.lines = lines;
  block.short_count = short_count;
  block.first_short = first_short;
  block.long_count = long_count;
  block.first_long = first_long;
  block.reached = reached;
  take_line_figures(earlier_figures, maxima, earlier_bytes);
  for (int k = 0; k < reached; ++k) {
    const std::uint8_t* const most = maxima + 4 * k;
    widths[k] = std::max<int>(widths[k], most[0]);
    int_parts[k] = std::max<int>(int_parts[k], most[1]);
    decimals[k] = std::max<int>(decimals[k], std::max(most[2] - 1, 0));
  }
}

KELVANTO_WITH_BIT_INSTRUCTIONS void census_lines_with_bits(Block& block, int variable_count) {
  census_lines(block, variable_count);
}

[[gnu::flatten]] void census_lines_plain(Block& block, int variable_count) {
  census_lines(block, variable_count);
}

// A block's scans are functions of their own, never inlined into the pass's loop: the
// page's build names them as code that never waits for the browser.
[[gnu::noinline]] void census_scan(Block& block, int variable_count) {
  classify_block(block);
  if (use_bit_instructions())
    census_lines_with_bits(block, variable_count);
  else
    census_lines_plain(block, variable_count);
  block.losses = LossTally{};
  tally_block_losses(block.text.data(), block.size, block.masks.data(), block.losses);
}

// The fixed part of every data line: its length and the fields. Each line starts out
// blank, so that the fields of variables a line does not reach cost nothing.
// What the data pass needs of one variable, side by side.
constexpr int FIELD_WHOLE = 0, FIELD_FIXED = 1, FIELD_DROPPED = 2;
struct FieldSpec {
  int end_col = 0;
  int decimals = 0;
  // The most characters after an integer part: the point and the decimals.
  int most_after_int_part = 0;
  // What bounds a token's integer part and the characters after it taken together
  // (after_mask is all ones) or its integer part alone (after_mask is zero): the width
  // of a whole-number field, the longest integer part of a fixed-point one.
  int int_bound = 0;
  // The same bound where the field's text also fits in eight bytes: the length of a
  // whole-number token, the integer part of a fixed-point one (its text is the integer
  // part, the point and the decimals, less a zero before the point).
  int fast_bound = 0;
  // The flags in bytes, so that a field costs 24 bytes: a document may have millions.
  std::int8_t after_mask = 0;
  std::uint8_t kind = 0;    // FIELD_WHOLE, FIELD_FIXED or FIELD_DROPPED
  bool is_integer = false;  // no decimals: a whole-number field
  bool written = false;     // not dropped
};

struct DataShape {
  std::vector<FieldSpec> fields;  // index 0 is variable 1
  int variable_count;
  std::size_t line_length;
};

DataShape data_shape(const RunTables& tables) {
  int line_length = 0;
  for (int i = 1; i <= tables.variable_count; ++i)
    if (!tables.is_dropped[i]) line_length = tables.end_col[i];
  std::vector<FieldSpec> fields(static_cast<std::size_t>(tables.variable_count));
  for (int i = 1; i <= tables.variable_count; ++i) {
    FieldSpec& field = fields[static_cast<std::size_t>(i - 1)];
    const int width = tables.max_width[i];  // as the census measured it
    field.decimals = tables.max_decimals[i];
    field.written = !tables.is_dropped[i];
    // The longest integer part that leaves room for the point and the decimals.
    const int most_int_part = field.decimals > 0 ? width - field.decimals - 1 : width;
    field.most_after_int_part = field.decimals + 1;
    field.is_integer = field.decimals <= 0;  // as the layout has it for a written field
    field.int_bound = field.is_integer ? width : most_int_part;
    field.after_mask = field.is_integer ? -1 : 0;
    field.kind = !field.written ? FIELD_DROPPED : field.is_integer ? FIELD_WHOLE : FIELD_FIXED;
    field.fast_bound = field.is_integer ? std::min(width, 8) : std::min(most_int_part, 7 - field.decimals);
    if (field.written) field.end_col = tables.end_col[i];
  }
  return DataShape{std::move(fields), tables.variable_count, static_cast<std::size_t>(line_length)};
}

// Puts the fields of one case, as read_case found it, into line (line_length bytes,
// blanks where no field is), from the last field to the first.
[[gnu::flatten]] void put_fields(const DataShape& shape, char* line, const CaseRecord& record) {
  for (int i = std::min(record.values_found, shape.variable_count); i >= 1; --i) {
    const FieldSpec& field = shape.fields[static_cast<std::size_t>(i - 1)];
    // A dropped variable's value is read and passed over; a missing one stays blank.
    if (!field.written || record.case_missing[i]) continue;
    char* const field_end = line + field.end_col;
    const TokenSpan& span = record.case_tokens[i];
    const std::string_view token(record.text + std::max(span.column - 1, 0),
                                 static_cast<std::size_t>(span.length));
    const char* const readable_end = token.data() + token.size() + PIECE_SLACK;
    if (!put_number_word(field_end, token, readable_end, field.is_integer, field.decimals))
      put_number_text(field_end, token, field.is_integer, field.decimals);
  }
}

// Bytes after the last line of a block's output that the stores of a line may cover:
// blanks are put 32 bytes at a time, and a field's eight bytes may reach past the line.
constexpr std::size_t OUT_SLACK = 32;

// Blanks over [line, line + length), and perhaps up to 31 bytes after it.
inline void put_blanks(char* line, std::size_t length) {
  static constexpr char blanks[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  for (std::size_t at = 0; at < length; at += sizeof blanks) std::memcpy(line + at, blanks, sizeof blanks);
}

// The fields of a line that the scan found within one window (see LineWindow), put
// straight into line from the first to the last. Returns false at a value that no
// longer fits its field.
[[gnu::always_inline]] inline bool window_fields(const LineWindow& window, const char* line_text,
                                                 const FieldSpec* field, char* line) {
  std::uint64_t starts = window.starts, ends = window.ends;
  while (starts != 0) {
    const int first = std::countr_zero(starts);
    const std::uint64_t bit = starts & (std::uint64_t{0} - starts);
    const int stop = std::countr_zero(ends);
    starts &= starts - 1;
    ends &= ends - 1;
    const FieldSpec& spec = *field++;
    if ((window.carets & bit) != 0) continue;  // its field stays blank
    const int length = stop - first;
    // As scan_values counts it: the bit just past the token stops the count.
    const int int_part = std::countr_zero((window.points >> first) | (std::uint64_t{1} << length));
    const int after = length - int_part;
    const char* const token = line_text + first;
    char* const field_end = line + spec.end_col;
    // The figures that bound a token in each kind of field, as the census measured them
    // (see FieldSpec); a text of more than eight bytes, or not of the token's own
    // characters, is written the general way. The bound here is the tighter of the
    // field's and the eight bytes': a token beyond it is checked again with the field's.
    if (spec.kind == FIELD_WHOLE) {
      if (((spec.fast_bound - length) | (spec.most_after_int_part - after)) < 0 ||
          (window.whole_own & bit) == 0) [[unlikely]] {
        if (((spec.int_bound - length) | (spec.most_after_int_part - after)) < 0) return false;
        put_number_text(field_end, std::string_view(token, static_cast<std::size_t>(length)), true, 0);
        continue;
      }
      put_whole_word(field_end, token, static_cast<std::size_t>(int_part));
    } else if (spec.kind == FIELD_FIXED) {
      if (((spec.fast_bound - int_part) | (spec.most_after_int_part - after)) < 0 ||
          (window.fixed_own & bit) == 0) [[unlikely]] {
        if (((spec.int_bound - int_part) | (spec.most_after_int_part - after)) < 0) return false;
        put_number_text(field_end, std::string_view(token, static_cast<std::size_t>(length)), false,
                        spec.decimals);
        continue;
      }
      // A zero that leads such a token is dropped.
      const std::size_t drop = token[0] == '0' ? 1 : 0;
      put_fixed_word(field_end, token + drop, static_cast<std::size_t>(length) - drop,
                     static_cast<std::size_t>(int_part + spec.most_after_int_part) - drop, after == 0);
    } else {
      // A dropped variable's value is read and passed over.
      const int room =
          (spec.int_bound - int_part - (after & spec.after_mask)) | (spec.most_after_int_part - after);
      if (room < 0) return false;
    }
  }
  return true;
}

// The fields of the line at [begin, end) put into line through scan_values, for a line
// that the window does not hold. Returns false at a value that no longer fits its field.
[[gnu::always_inline]] inline bool scanned_fields(const ClassMasks* masks, const char* text,
                                                  std::size_t begin, std::size_t end, const DataShape& shape,
                                                  char* line) {
  bool fits = true;
  bool extra = false;
  // The values come in the order of the fields, so the field is stepped along rather
  // than found from the value's number.
  const FieldSpec* next_field = shape.fields.data();
  scan_values(masks, begin, end, shape.variable_count, extra,
              [&](int, std::size_t first, int length, int int_part, int, bool missing,
                  bool lead_digit) KELVANTO_INLINE {
                const FieldSpec& field = *next_field++;
                if (missing) return;  // its field stays blank
                // Were the token read into the running maxima, they would change. A token
                // within a whole-number field's width has no longer integer part, and one
                // within a fixed-point field's integer part and decimals is within its width.
                // Its decimals are within the field's where the characters after its integer
                // part (none, or the point and the decimals) are.
                const int after = length - int_part;
                const int room = (field.int_bound - int_part - (after & field.after_mask)) |
                                 (field.most_after_int_part - after);
                if (room < 0) {
                  fits = false;
                  return;
                }
                if (!field.written) return;  // a dropped variable's value is read and passed over
                char* const field_end = line + field.end_col;
                const bool put = lead_digit ? put_digits_forward(field_end, text + first, length, int_part,
                                                                 field.is_integer, field.decimals)
                                            : put_number_forward(field_end, text + first, length, int_part,
                                                                 field.is_integer, field.decimals);
                if (!put)
                  put_number_text(field_end, std::string_view(text + first, static_cast<std::size_t>(length)),
                                  field.is_integer, field.decimals);
              });
  return fits;
}

// Called for the lines that the window does not hold, out of the loop over the others so
// that it does not crowd their registers.
KELVANTO_WITH_BIT_INSTRUCTIONS [[gnu::noinline]] bool scanned_fields_with_bits(
    const ClassMasks* masks, const char* text, std::size_t begin, std::size_t end, const DataShape& shape,
    char* line) {
  return scanned_fields(masks, text, begin, end, shape, line);
}

[[gnu::flatten, gnu::noinline]] bool scanned_fields_plain(const ClassMasks* masks, const char* text,
                                                          std::size_t begin, std::size_t end,
                                                          const DataShape& shape, char* line) {
  return scanned_fields(masks, text, begin, end, shape, line);
}

// The data lines of a block from `from` on, as many as its output holds. Each line is
// put straight into the output as its values are found, from the first field to the
// last: a field's stores put nothing but blanks outside its own text, and blanks were
// there already. A line with a value that no longer fits is left unfinished past the
// end of the lines written. A line that ends within 64 bytes of its start is seen
// through one window of the masks; a longer one, or a last line without a line feed,
// goes through scan_values.
template <bool with_bits>
[[gnu::always_inline]] inline void data_lines(Block& block, std::size_t from, const DataShape& shape) {
  const std::size_t line_size = shape.line_length + 2;
  const FieldSpec* const fields = shape.fields.data();
  const char* const text = block.text.data();
  const ClassMasks* const masks = block.masks.data();
  // The output holds the lines of a text twice the block's size (and at least one); the
  // lines beyond it are written in a second round, so that a block of short lines with
  // long output lines takes no more memory.
  // Held here rather than in the block and the shape: the byte stores of the lines could
  // be to any of their members, so that they would be read again for every line.
  char* const out = block.out.data();
  // The last place a line may start (the output holds at least one line and its slack).
  char* const last_line = out + (block.out.size() - OUT_SLACK - line_size);
  const std::size_t line_length = shape.line_length;
  char* line = out;
  bool block_changed = false;
  // Puts one line with put_fields(line), which returns false at a value that no longer
  // fits its field; false when the pass stops there.
  const auto put_line = [&](auto put_fields) KELVANTO_INLINE {
    if (line > last_line) return false;
    put_blanks(line, line_length);
    if (!put_fields(line)) {
      block_changed = true;
      return false;
    }
    line[line_length] = '\r';
    line[line_length + 1] = '\n';
    line += line_size;
    return true;
  };
  // The window's word-wide stores are those of a little-endian machine.
  const std::size_t stopped_at = walk_lines<std::endian::native == std::endian::little>(
      block, from, shape.variable_count,
      [&](std::size_t begin, const LineWindow& window) KELVANTO_INLINE {
        return put_line([&](char* at)
                            KELVANTO_INLINE { return window_fields(window, text + begin, fields, at); });
      },
      [&](std::size_t begin, std::size_t end) KELVANTO_INLINE {
        return put_line([&](char* at) KELVANTO_INLINE {
          return with_bits ? scanned_fields_with_bits(masks, text, begin, end, shape, at)
                           : scanned_fields_plain(masks, text, begin, end, shape, at);
        });
      });
  block.resume_at = block_changed ? block.size : stopped_at;
  block.out_used = static_cast<std::size_t>(line - out);
  block.lines = static_cast<std::int64_t>(block.out_used / line_size);
  block.changed = block_changed;
}

KELVANTO_WITH_BIT_INSTRUCTIONS void data_lines_with_bits(Block& block, std::size_t from,
                                                         const DataShape& shape) {
  data_lines<true>(block, from, shape);
}

[[gnu::flatten]] void data_lines_plain(Block& block, std::size_t from, const DataShape& shape) {
  data_lines<false>(block, from, shape);
}

[[gnu::noinline]] void data_scan(Block& block, std::size_t from, const DataShape& shape) {
  if (from == 0) classify_block(block);
  if (use_bit_instructions())
    data_lines_with_bits(block, from, shape);
  else
    data_lines_plain(block, from, shape);
}

// The output of blocks taken in turn, held until several can go to the file in one
// write: a file system has a cost for every write. A held block's output is swapped
// for a spare, so that the block is free to be read into again at once.
class GatheredWrites {
 public:
  using WriteGroups = std::function<void(std::span<const std::string_view>)>;
  GatheredWrites(const WriteGroups& write_groups, std::size_t out_size) : write_groups_(write_groups) {
    // About this many bytes a write; a block's output that large alone is not held. No
    // more than MOST_HELD outputs are held, so that the tiny blocks of the tests do not
    // make thousands.
    constexpr std::size_t GATHERED = std::size_t{256} << 10;
    constexpr std::size_t MOST_HELD = 16;
    const std::size_t spares =
        out_size == 0 ? 0 : std::min((GATHERED + out_size - 1) / out_size - 1, MOST_HELD);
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
  const int jobs = std::max(settings.jobs, 1);
  const std::size_t count = static_cast<std::size_t>(block_count(jobs));
  const std::size_t capacity = block_capacity(settings, count, CENSUS_BLOCK_COST);
  std::vector<Block> blocks = make_blocks(count, capacity);
  // A line of a block holds at most as many values as the block has bytes.
  const std::size_t entries = std::min(static_cast<std::size_t>(std::max(variable_count, 0)), capacity);
  for (Block& block : blocks) {
    block.widths.resize(entries + 1);
    block.decimals.resize(entries + 1);
    block.int_parts.resize(entries + 1);
    block.figure_maxima.resize((4 * entries + 15) / 16 * 16);
    block.line_figures.resize(2 * block.figure_maxima.size());  // two lines, taking turns
  }
  const auto note_short = [&](std::int64_t case_number) {
    if (figures.short_case_count++ == 0) figures.first_short_case = case_number;
  };
  const auto note_long = [&](std::int64_t case_number) {
    if (figures.long_case_count++ == 0) figures.first_long_case = case_number;
  };
  const auto take = [&](Block& block) {
    for (int i = 1; i <= block.reached; ++i) {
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
    add_later_tally(figures.losses, block.losses, figures.case_count);
    figures.case_count += block.lines;
    lines_done(block.lines);
    return false;
  };
  CaseRecord record;
  record.keep_values = false;
  record.keep_tokens = false;
  LineLossCheck loss_check;
  const auto long_line = [&] {
    // What the line loses is looked at first, piece by piece; then the line is read again
    // as a case.
    LinePiece piece;
    if (!document.start_line(piece)) return true;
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
      document, blocks, capacity, jobs, [&](Block& block) { census_scan(block, variable_count); }, take,
      long_line);
  // Room for the longest integer part, the point and the most decimals together; the
  // rule gives the same widths in whatever order the tokens are met.
  for (int i = 1; i <= variable_count; ++i)
    if (figures.max_decimals[i] > 0)
      figures.max_width[i] =
          std::max(figures.max_width[i], figures.max_int_part[i] + figures.max_decimals[i] + 1);
  return figures;
}

void data_pass(DocumentFile& document, const RunTables& tables, const PassSettings& settings,
               const LinesDone& lines_done,
               const std::function<void(std::span<const std::string_view>)>& write_line_groups) {
  const std::int64_t case_count = tables.case_count;
  if (case_count <= 0) return;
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
      data_scan(block, block.resume_at, shape);
    }
  };

  // A line too long for a block: read in pieces, its fields laid out the same way.
  CaseRecord record;
  record.keep_values = false;
  PerVariable widths, places, int_parts;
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
    char* const text = line.data() + 8;
    std::memset(text, ' ', shape.line_length);
    put_fields(shape, text, record);
    text[shape.line_length] = '\r';
    text[shape.line_length + 1] = '\n';
    const std::string_view lines(text, line_size);
    write_line_groups(std::span<const std::string_view>(&lines, 1));
    lines_done(1);
    return ++written == case_count;
  };

  run_blocks(
      document, blocks, capacity, jobs, [&](Block& block) { data_scan(block, 0, shape); }, take, long_line);
  writes.write_held();
  if (written < case_count) throw FatalError(DOCUMENT_CHANGED);
}

}  // namespace kelvanto
