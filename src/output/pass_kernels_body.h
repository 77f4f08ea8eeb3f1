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
[[gnu::flatten]] void census_lines(Block& block, int variable_count) {
  classify_block(block);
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
          const auto [first, length, int_part] = take_paired_value(starts, ends, window.points);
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
                                          bool missing, OwnText) KELVANTO_INLINE {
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
