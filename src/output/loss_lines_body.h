// The scan for the places of a block where a data line may lose something (see
// tally_block_losses in output/loss_lines.h), in the namespace of one build of the
// passes' kernels: part of the body that output/pass_kernels_body.h compiles once for
// each instruction set.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "output/document_losses.h"
#include "output/kernel_lanes.h"
#include "output/token_masks.h"
#include "output/value_scan.h"

namespace kelvanto::KELVANTO_KERNEL_TARGET {
namespace {

// The bytes of 64 from text (bit k is byte k) that are a quote or an apostrophe, a
// comma, a letter, and a blank or a tab.
struct SpecialBytes {
  std::uint64_t quotes = 0, commas = 0, letters = 0, blanks = 0;
};

#if defined(__AVX2__) || defined(__SSE2__)
// A letter is a byte that, with bit 5 set, is at most 25 above 'a'.
[[gnu::always_inline]] inline Lanes::Vector letters_of(Lanes::Vector x) {
  const Lanes::Vector offset = Lanes::minus(Lanes::either(x, Lanes::all(0x20)), Lanes::all('a'));
  return Lanes::same(Lanes::least(offset, Lanes::all(25)), offset);
}

[[gnu::always_inline]] inline SpecialBytes special_bytes(const char* text) {
  using L = Lanes;
  SpecialBytes found;
  for (int part = 0; part < 64 / L::WIDTH; ++part) {
    const L::Vector x = L::load(text + L::WIDTH * part);
    const auto bits = [part](L::Vector m) { return L::bits(m) << (L::WIDTH * part); };
    found.quotes |= bits(L::either(L::same(x, L::all('"')), L::same(x, L::all('\''))));
    found.commas |= bits(L::same(x, L::all(',')));
    found.letters |= bits(letters_of(x));
    found.blanks |= bits(L::either(L::same(x, L::all(' ')), L::same(x, L::all('\t'))));
  }
  return found;
}

// The bytes that any_special finds by their two halves where the build looks bytes up
// in tables of 16 (NIBBLE_LOOKUP): each kind is every byte of some high halves with some
// low halves, and a byte is of a kind where the kind's bit is in the entry of its high
// half and in that of its low half.
//   bit 1: high half 2, low halves 2, 7, C         the quote, the apostrophe, the comma
//   bit 2: high halves 4 and 6, low halves 1 to F  A to O, a to o
//   bit 4: high halves 5 and 7, low halves 0 to A  P to Z, p to z
// "," is 0x2C: high entry 2 has bit 1, low entry C has bit 1, so it is found; "<" is
// 0x3C: high entry 3 is 0, so it is not.
struct NibbleTables {
  unsigned char high[16] = {}, low[16] = {};
};
inline constexpr NibbleTables SPECIAL_HALVES = [] {
  NibbleTables t;
  const auto kind = [&t](unsigned char bit, std::initializer_list<int> highs, int low_first, int low_last,
                         std::initializer_list<int> lows) {
    for (int h : highs) t.high[h] |= bit;
    for (int l = low_first; l <= low_last; ++l) t.low[l] |= bit;
    for (int l : lows) t.low[l] |= bit;
  };
  kind(1, {2}, 1, 0, {2, 7, 0xC});
  kind(2, {4, 6}, 1, 0xF, {});
  kind(4, {5, 7}, 0, 0xA, {});
  return t;
}();

// The quotes, commas and letters of special_bytes together, with one mask of bits a
// part: the test that most words pass with nothing found. (A template, so that a build
// compiles only its own way of finding them.)
template <typename L = Lanes>
[[gnu::always_inline]] inline std::uint64_t any_special(const char* text) {
  std::uint64_t found = 0;
  for (int part = 0; part < 64 / L::WIDTH; ++part) {
    const typename L::Vector x = L::load(text + L::WIDTH * part);
    std::uint64_t marks;
    if constexpr (L::NIBBLE_LOOKUP) {
      const typename L::Vector kinds = L::both(L::by_high_nibble(L::table(SPECIAL_HALVES.high), x),
                                               L::by_low_nibble(L::table(SPECIAL_HALVES.low), x));
      constexpr std::uint64_t lanes = (std::uint64_t{1} << L::WIDTH) - 1;
      marks = L::bits(L::same(kinds, L::all(0))) ^ lanes;  // a kind's bit is set
    } else {
      marks = L::bits(L::either(L::either(L::same(x, L::all('"')), L::same(x, L::all('\''))),
                                L::either(L::same(x, L::all(',')), letters_of(x))));
    }
    found |= marks << (L::WIDTH * part);
  }
  return found;
}
#else
[[gnu::always_inline]] inline SpecialBytes special_bytes(const char* text) {
  SpecialBytes found;
  for (int k = 0; k < 64; ++k) {
    const auto ch = static_cast<unsigned char>(text[k]);
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (ch == '"' || ch == '\'') found.quotes |= bit;
    if (ch == ',') found.commas |= bit;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) found.letters |= bit;
    if (ch == ' ' || ch == '\t') found.blanks |= bit;
  }
  return found;
}

[[gnu::always_inline]] inline std::uint64_t any_special(const char* text) {
  const SpecialBytes found = special_bytes(text);
  return found.quotes | found.commas | found.letters;
}
#endif

// The lines of a block that hold places: each is handed to check_line_losses once, with
// its number. Where the lines begin and how many come before a place is found only when
// there is one, so that the words without a place cost nothing for it.
class PlaceLines {
 public:
  PlaceLines(const char* text, std::size_t size, const ClassMasks* masks, LossTally& tally)
      : text_(text), size_(size), masks_(masks), tally_(tally) {}

  [[gnu::noinline]] void check(std::size_t word, std::uint64_t places) {
    const std::size_t base = word * 64;
    while (places != 0) {
      const unsigned bit = static_cast<unsigned>(std::countr_zero(places));
      places &= places - 1;
      const std::size_t at = base + bit;
      if (at < looked_at_until_) continue;
      // The line begins after the last line feed before it, or where the last line
      // looked at ended.
      std::size_t begin = looked_at_until_;
      std::uint64_t feeds = masks_[word].line_feeds & ((std::uint64_t{1} << bit) - 1);
      for (std::size_t w = word;; --w) {
        if (feeds != 0) {
          begin = std::max(begin, w * 64 + 64 - static_cast<std::size_t>(std::countl_zero(feeds)));
          break;
        }
        if (w == 0 || w * 64 <= looked_at_until_) break;
        feeds = masks_[w - 1].line_feeds;
      }
      for (; counted_words_ < word; ++counted_words_)
        feeds_before_ += std::popcount(masks_[counted_words_].line_feeds);
      const std::int64_t number =
          feeds_before_ + std::popcount(masks_[word].line_feeds & ((std::uint64_t{1} << bit) - 1)) + 1;
      const std::size_t end = next_set([this](std::size_t i) { return masks_[i].line_feeds; }, at, size_);
      check_line_losses(std::string_view(text_ + begin, end - begin), number, tally_);
      looked_at_until_ = end + 1;
    }
  }

 private:
  const char* text_;
  std::size_t size_;
  const ClassMasks* masks_;
  LossTally& tally_;
  std::size_t looked_at_until_ = 0;  // the lines before this are dealt with
  std::size_t counted_words_ = 0;    // the line feeds of the words before it are counted
  std::int64_t feeds_before_ = 0;
};

// Adds to tally what the lines of a block lose (tally_block_losses), 64 bytes at a time.
[[gnu::flatten]] void tally_losses(const char* text, std::size_t size, const ClassMasks* masks,
                                   LossTally& tally) {
  PlaceLines lines(text, size, masks, tally);
  // Of the word before: its masks, and whether a comma and blanks run into this one.
  std::uint64_t digits_before = 0, zeros_before = 0, minus_before = 0, token_before = 0;
  std::uint64_t comma_carry = 0;
  const auto step = [&](std::size_t w, const char* bytes, std::uint64_t valid) KELVANTO_INLINE {
    const ClassMasks& m = masks[w];
    const std::uint64_t token = m.digits | m.points | m.minus;
    // Bit k: byte k - 1 (or k - 2) is a digit, and so on, across the words.
    const std::uint64_t digit_1 = bits_from(digits_before, m.digits, 63);
    const std::uint64_t digit_2 = bits_from(digits_before, m.digits, 62);
    const std::uint64_t minus_1 = bits_from(minus_before, m.minus, 63);
    const std::uint64_t zero_1 = bits_from(zeros_before, m.zeros, 63);
    const std::uint64_t token_2 = bits_from(token_before, token, 62);
    digits_before = m.digits;
    zeros_before = m.zeros;
    minus_before = m.minus;
    token_before = token;
    // Where a place of a kind ends: a digit after a minus after a digit; a digit after a
    // 0 that begins a token.
    std::uint64_t places = m.digits & ((minus_1 & digit_2) | (zero_1 & ~token_2));
    if ((any_special(bytes) & valid) != 0 || comma_carry != 0) [[unlikely]] {
      SpecialBytes special = special_bytes(bytes);
      special.quotes &= valid;
      special.commas &= valid;
      special.letters &= valid;
      special.blanks &= valid;
      // A comma reached from a comma over blanks alone.
      const ReachedMarks commas = marks_reached(special.blanks, special.commas, comma_carry);
      // A letter right after a digit may begin letters that join two values.
      places |= special.quotes | commas.marks | (special.letters & digit_1);
      comma_carry = commas.carry;
    }
    places &= valid;
    if (places != 0) [[unlikely]]
      lines.check(w, places);
  };
  const std::size_t whole = size / 64;
  for (std::size_t w = 0; w < whole; ++w) step(w, text + w * 64, ~std::uint64_t{0});
  if (size % 64 != 0) {
    // The last bytes are looked at in a copy, so that nothing past the text is read.
    alignas(16) char tail[64] = {};
    std::memcpy(tail, text + whole * 64, size % 64);
    step(whole, tail, (std::uint64_t{1} << (size % 64)) - 1);
  }
}

}  // namespace
}  // namespace kelvanto::KELVANTO_KERNEL_TARGET
