#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvanto {

// The program's one reading of UTF-8. A character is one lead byte and the continuation
// bytes (10xxxxxx) it announces:
//   00-7F        alone             U+0000 to U+007F
//   C2-DF        and one           U+0080 to U+07FF
//   E0-EF        and two           U+0800 to U+FFFF, less the surrogates D800-DFFF
//   F0-F4        and three         U+10000 to U+10FFFF
// in its shortest form. "\xC3\xA9" is U+00E9, "e" with an acute accent. Not characters:
// a lead byte whose character the text cuts short, a continuation byte where none is
// expected, a longer form than needed ("\xC1\x81" for "A"), a surrogate ("\xED\xA0\x80"),
// anything above U+10FFFF ("\xF4\x90\x80\x80"), and the bytes C0, C1 and F5-FF.

// A byte that continues a character, never one that begins one.
constexpr bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The bytes of the character a lead byte begins (1 to 4); 0 for a byte that begins none.
constexpr std::size_t utf8_lead_length(char byte) {
  const auto lead = static_cast<unsigned char>(byte);
  return lead < 0x80                    ? 1
         : lead >= 0xC2 && lead <= 0xDF ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 0;
}

// Where a text cut to at most `bytes` bytes ends so that it splits no character: the
// continuation bytes at the cut go with the character they continue, which is cut off
// whole. ("caf\xC3\xA9", 4) -> 3, keeping "caf"; ("caf\xC3\xA9", 5) -> 5.
constexpr std::size_t utf8_cut(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t cut = bytes;
  while (cut > 0 && is_utf8_continuation(text[cut])) --cut;
  return cut;
}

struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;  // in bytes
  bool operator==(const Utf8Character&) const = default;
};

// The character that begins at text[at] (at < text.size()); nothing when the bytes
// there are no character.
std::optional<Utf8Character> utf8_character(std::string_view text, std::size_t at);

}  // namespace kelvanto
