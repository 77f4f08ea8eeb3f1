#pragma once

#include <string>
#include <vector>

#include "base/tables.h"
#include "driver/session.h"

namespace kelvanto {

struct RunOutcome {
  int exit_status = 0;
  std::string error;  // the one line for standard error after a fatal error
  // Lines for standard error after a completed run: what the conversion did to data
  // lines that did not hold one value per variable.
  std::vector<std::string> notes;
};

// The notes of a completed run about its uneven data lines.
std::vector<std::string> uneven_case_notes(const RunTables& tables);

// One conversion run, from the banner to the return to the text screen.
RunOutcome run_program(Session& session, RunTables& tables);

}  // namespace kelvanto
