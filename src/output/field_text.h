#pragma once

#include <string>
#include <string_view>

namespace kelvanto {

// Appends one field of width columns to line, its text right-justified. The text is
// written from the token's own digits, so no digit of the data line is lost or
// changed: a whole-number field holds the integer digits (leading zeros and a
// trailing point dropped), a fixed-point field the digits with zeros added up to
// decimals places and no digit before the point when the magnitude is below 1. An
// empty token is the value 0; zero never has a minus sign.
void append_number_field(std::string& line, int width, std::string_view token, bool is_integer, int decimals);

// The same text written in place: it ends just before field_end, and the caller has
// room for it there. Returns the length of the text.
std::size_t put_number_text(char* field_end, std::string_view token, bool is_integer, int decimals);

// The same text again, as one store of eight bytes that ends at field_end: the text
// right-justified, blanks in front of it. It covers the eight bytes before field_end,
// the field's own blanks and perhaps the end of the field before it, so the fields of a
// line are put from the last to the first, with eight bytes of room before the first.
// The token is read eight bytes at a time up to readable_end. Returns false, writing
// nothing, for a text that does not fit in eight bytes or is not the token's own
// characters with zeros added (a sign before a zero, leading zeros, an empty token);
// put_number_text writes those.
bool put_number_word(char* field_end, std::string_view token, const char* readable_end, bool is_integer,
                     int decimals);

// Appends a blank field of width columns: a missing value.
void append_blank_field(std::string& line, int width);

}  // namespace kelvanto
