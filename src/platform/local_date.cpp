/*
 * Formats the current time as a local date, through localtime_r so that no shared static buffer is
 * used.
 */
#include "platform/local_date.h"

#include <ctime>

namespace kelvanto {

std::string local_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[32] = {};
  if (::localtime_r(&now, &local) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0)
    return "an unknown date";
  return text;
}

}  // namespace kelvanto
