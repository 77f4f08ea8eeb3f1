/*
 * Puts a value's text right-justified by measuring it before writing.
 */
#include "output/field_text.h"

#include "output/conversion_rules.h"

namespace kelvanto {

std::size_t put_number_text(char* field_end, std::string_view token, bool is_integer, int decimals) {
  const FieldText text = field_text(token, is_integer, decimals);
  const std::size_t length = text.length();
  // "800" with 2 decimals becomes 800.00, so it starts 6 bytes before field_end.
  text.put(field_end - length);
  return length;
}

}  // namespace kelvanto
