#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/limits.h"
#include "base/utf8.h"

namespace kelvanto {

// A text of exactly N characters, blank-padded on the right.
template <int N>
struct FixedText {
  std::array<char, N> chars;

  FixedText() { chars.fill(' '); }
  explicit FixedText(std::string_view text) { assign(text); }

  // Takes the first N characters of text, padding with blanks.
  void assign(std::string_view text) {
    chars.fill(' ');
    for (std::size_t i = 0; i < text.size() && i < chars.size(); ++i) chars[i] = text[i];
  }
  std::string_view view() const { return {chars.data(), chars.size()}; }
  char& operator[](int column) { return chars[static_cast<std::size_t>(column - 1)]; }  // 1-based
  char operator[](int column) const { return chars[static_cast<std::size_t>(column - 1)]; }
  bool operator==(const FixedText&) const = default;
};

// A text cut to N bytes must not end in part of a UTF-8 character: when the first byte
// cut off continues a character whose first bytes end the text, those bytes become
// blanks, so the text keeps its width and stays valid. Texts that are not UTF-8 are
// left as they are.
template <int N>
void blank_cut_character(FixedText<N>& text, char first_cut_byte) {
  if (!is_utf8_continuation(first_cut_byte)) return;
  int lead = N;
  while (lead > 1 && lead > N - 3 && is_utf8_continuation(text[lead])) --lead;
  const auto length = static_cast<int>(utf8_lead_length(text[lead]));
  if (length == 0 || N - lead + 1 >= length) return;
  for (int column = lead; column <= N; ++column) text[column] = ' ';
}

using Name = FixedText<NAME_LENGTH>;
using LabelText = FixedText<LABEL_LENGTH>;

// text cut or blank-padded to exactly width characters.
std::string padded(std::string_view text, int width);

// value right-justified in columns characters; width asterisks when it does not fit.
std::string right_justified(std::int64_t value, int columns);

// value right-justified in at least columns characters: a longer number takes as many
// characters as it has.
std::string right_justified_min(std::int64_t value, int columns);

// Compares text with each keyword as a blank-padded field of width characters: case
// and leading blanks matter, trailing blanks do not.
bool equals_any_padded(std::string_view text, int width, std::initializer_list<std::string_view> keywords);

// True when the first length characters of text are exactly one of the keywords.
bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> keywords);

// The most bytes of a document's text that a note on standard error shows; a longer
// text is shown by its first SHOWN_LENGTH bytes (less the start of a UTF-8 character
// that the cut would split) and "...".
inline constexpr std::size_t SHOWN_LENGTH = 40;
std::string shown_text(std::string_view text);

}  // namespace kelvanto
