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

// Appends a blank field of width columns: a missing value.
void append_blank_field(std::string& line, int width);

}  // namespace kelvanto
