#pragma once

#include <string>

namespace kelvanto {

// Today's date in the machine's (or the browser's) time zone, as the syntax file records
// the run: "2027-01-01"; "an unknown date" where the clock or the zone cannot be read.
std::string local_date();

}  // namespace kelvanto
