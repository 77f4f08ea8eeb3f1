#pragma once

#include <string>

#include "common/session.h"
#include "common/tables.h"

namespace kelvanto {

struct RunOutcome {
  int exit_status = 0;
  std::string error;  // the one line for standard error after a fatal error
};

// One conversion run, from the banner to the return to the text screen.
RunOutcome run_program(Session& session, RunTables& tables);

}  // namespace kelvanto
