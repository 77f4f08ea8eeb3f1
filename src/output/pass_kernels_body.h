// The passes' kernels: one body, compiled once for each instruction set by a file that
// names its build (KELVANTO_KERNEL_TARGET, the namespace of this build's functions;
// KELVANTO_KERNEL_NAME and KELVANTO_KERNEL_LEVEL, see PassKernels; KELVANTO_KERNEL_TABLE,
// the table it defines) and is given the build's compiler flags. Everything here is in
// that build's own namespace, or inlined into it, so that no function of one build
// stands in for another's.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "output/field_text.h"
#include "output/kernel_lanes.h"
#include "output/line_window.h"
#include "output/loss_lines_body.h"
#include "output/pass_kernels.h"
#include "output/token_masks.h"
#include "output/value_scan.h"

namespace kelvanto::KELVANTO_KERNEL_TARGET {
namespace {

// The masks of the 64 bytes at `bytes`: a digit is a byte whose distance above '0',
// taken unsigned, is at most 9.
#if defined(__AVX2__) || defined(__SSE2__)
[[gnu::always_inline]] inline ClassMasks classify_64(const char* bytes) {
  using V = Lanes::Vector;
  ClassMasks masks;
  for (int part = 0; part < 64 / Lanes::WIDTH; ++part) {
    const V x = Lanes::load(bytes + Lanes::WIDTH * part);
    const V offset = Lanes::minus(x, Lanes::all('0'));
    const auto bits = [part](V m) { return Lanes::bits(m) << (Lanes::WIDTH * part); };
    masks.digits |= bits(Lanes::same(Lanes::least(offset, Lanes::all(9)), offset));
    masks.zeros |= bits(Lanes::same(offset, Lanes::all(0)));
    masks.points |= bits(Lanes::same(x, Lanes::all('.')));
    masks.minus |= bits(Lanes::same(x, Lanes::all('-')));
    masks.carets |= bits(Lanes::same(x, Lanes::all('^')));
    masks.line_feeds |= bits(Lanes::same(x, Lanes::all('\n')));
  }
  return masks;
}
#else
[[gnu::always_inline]] inline ClassMasks classify_64(const char* bytes) {
  ClassMasks masks;
  for (int k = 0; k < 64; ++k) {
    const auto ch = static_cast<unsigned char>(bytes[k]);
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (ch >= '0' && ch <= '9') masks.digits |= bit;
    if (ch == '0') masks.zeros |= bit;
    if (ch == '.') masks.points |= bit;
    if (ch == '-') masks.minus |= bit;
    if (ch == '^') masks.carets |= bit;
    if (ch == '\n') masks.line_feeds |= bit;
  }
  return masks;
}
#endif

// The last 64 bytes of a text are copied into zeros, which separate values, so that no
// load reads past the text's end.
void classify(const char* text, std::size_t size, ClassMasks* out) {
  const std::size_t whole = size / 64;
  for (std::size_t b = 0; b < whole; ++b) out[b] = classify_64(text + b * 64);
  if (size % 64 != 0) {
    alignas(64) char tail[64] = {};
    std::memcpy(tail, text + whole * 64, size % 64);
    out[whole] = classify_64(tail);
  }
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
inline void classify_block(Block& block) {
  classify(block.text.data(), block.size, block.masks.data());
  block.masks[(block.size + 63) / 64] = ClassMasks{};
}

// The census of a block: the lines' token maxima and uneven lines. The maxima go into
// the block's entries, which keep the most of every block the block held before (the
// pass takes them once, or after every block: the most of the most is the same). A
// caret widens nothing. A line that ends within 64 bytes of its start is seen through
// one window of the masks; a longer one, or a last line without a line feed, goes
// through scan_values.
[[gnu::flatten]] void census_lines(Block& block, int variable_count) {
  classify_block(block);
  TokenMaxima* const maxima = block.maxima.data();
  const ClassMasks* const masks = block.masks.data();
  // The counts are kept here and put in the block at the end, so that the maxima's
  // stores do not make them be read again for every line.
  std::int64_t lines = 0, short_count = 0, first_short = 0, long_count = 0, first_long = 0;
  int reached = block.reached;
  const auto end_line = [&](int found, bool extra) KELVANTO_INLINE {
    reached = std::max(reached, found);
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
        int k = 0;
        while (starts != 0) {
          const auto [first, length, int_part] = take_paired_value(starts, ends, window.points);
          if (((window.carets >> first) & 1) == 0) maxima[k].widen(length, int_part);
          ++k;
        }
        return end_line(k, window.extra);
      },
      [&](std::size_t begin, std::size_t end) KELVANTO_INLINE {
        bool extra = false;
        const int found = scan_values(
            masks, begin, end, variable_count, extra,
            [&](int k, std::size_t, int length, int int_part, int, bool missing, OwnText) KELVANTO_INLINE {
              if (!missing) maxima[k].widen(length, int_part);
            });
        return end_line(found, extra);
      });
  block.lines = lines;
  block.short_count = short_count;
  block.first_short = first_short;
  block.long_count = long_count;
  block.first_long = first_long;
  block.reached = reached;
}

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
    const auto [first, length, int_part] = take_paired_value(starts, ends, window.points);
    const FieldSpec& spec = *field++;
    if (((window.carets >> first) & 1) != 0) continue;  // its field stays blank
    const char* const token = line_text + first;
    char* const field_end = line + spec.end_col;
    // A token whose text is its own characters and fits in eight columns takes one store;
    // any other is checked against its field and written the general way. Each kind of
    // field has its own call of the store, so that each is made for its kind.
    bool stored;
    if (spec.kind == FIELD_WHOLE) {
      stored = put_field_word(field_end, token, length, int_part, true, spec.width, 0,
                              ((window.whole_own >> first) & 1) != 0);
    } else if (spec.kind == FIELD_FIXED) {
      stored = put_field_word(field_end, token, length, int_part, false, spec.width, spec.decimals,
                              ((window.fixed_own >> first) & 1) != 0);
    } else {
      // A dropped variable's value is read and passed over, but it must fit too.
      if (!fits_field(length, int_part, spec.width, spec.decimals)) return false;
      continue;
    }
    if (!stored) [[unlikely]] {
      if (!fits_field(length, int_part, spec.width, spec.decimals)) return false;
      put_number_text(field_end, std::string_view(token, static_cast<std::size_t>(length)),
                      spec.kind == FIELD_WHOLE, spec.decimals);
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
              [&](int, std::size_t first, int length, int int_part, int, bool missing, OwnText own)
                  KELVANTO_INLINE {
                    const FieldSpec& field = *next_field++;
                    if (missing) return;  // its field stays blank
                    if (!fits_field(length, int_part, field.width, field.decimals)) {
                      fits = false;
                      return;
                    }
                    if (field.kind == FIELD_DROPPED)
                      return;  // a dropped variable's value is read and passed over
                    const bool is_integer = field.kind == FIELD_WHOLE;
                    char* const field_end = line + field.end_col;
                    const char* const token = text + first;
                    if (!put_field_word(field_end, token, length, int_part, is_integer, field.width,
                                        field.decimals, is_integer ? own.whole : own.fixed))
                      put_number_text(field_end, std::string_view(token, static_cast<std::size_t>(length)),
                                      is_integer, field.decimals);
                  });
  return fits;
}

// Called for the lines that the window does not hold, out of the loop over the others so
// that it does not crowd their registers.
[[gnu::noinline]] bool scanned_fields_apart(const ClassMasks* masks, const char* text, std::size_t begin,
                                            std::size_t end, const DataShape& shape, char* line) {
  return scanned_fields(masks, text, begin, end, shape, line);
}

// The data lines of a block from `from` on, as many as its output holds. Each line is
// put straight into the output as its values are found, from the first field to the
// last: a field's stores put nothing but blanks outside its own text, and blanks were
// there already. A line with a value that no longer fits is left unfinished past the
// end of the lines written. A line that ends within 64 bytes of its start is seen
// through one window of the masks; a longer one, or a last line without a line feed,
// goes through scan_values.
[[gnu::flatten]] void data_lines(Block& block, std::size_t from, const DataShape& shape) {
  if (from == 0) classify_block(block);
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
          return scanned_fields_apart(masks, text, begin, end, shape, at);
        });
      });
  block.resume_at = block_changed ? block.size : stopped_at;
  block.out_used = static_cast<std::size_t>(line - out);
  block.lines = static_cast<std::int64_t>(block.out_used / line_size);
  block.changed = block_changed;
}

}  // namespace

const PassKernels table{KELVANTO_KERNEL_NAME, KELVANTO_KERNEL_LEVEL, classify, census_lines,
                        data_lines,           tally_losses};

}  // namespace kelvanto::KELVANTO_KERNEL_TARGET

namespace kelvanto {
extern const PassKernels* const KELVANTO_KERNEL_TABLE;
const PassKernels* const KELVANTO_KERNEL_TABLE = &KELVANTO_KERNEL_TARGET::table;
}  // namespace kelvanto
