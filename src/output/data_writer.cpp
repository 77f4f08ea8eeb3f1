#include "output/data_writer.h"

namespace kelvanto {

// Not built yet: comes with the conversion work.
void write_data(Session&, RunTables&) {}

}  // namespace kelvanto
