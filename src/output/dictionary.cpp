#include "output/dictionary.h"

namespace kelvanto {

// Not built yet: comes with the conversion work.
void write_dictionary(Session&, RunTables&) {}

}  // namespace kelvanto
