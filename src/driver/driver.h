#pragma once

#include <string>
#include <vector>

#include "base/tables.h"
#include "driver/session.h"

namespace kelvanto {

struct RunOutcome {
  int exit_status = 0;
  std::string error;  // the one line for standard error after a fatal error
  // Lines for standard error after a completed run (what the conversion did to data
  // lines that did not hold one value per variable, what the document lost, and how the
  // syntax file reads the output otherwise than the dictionary gives it) or after an
  // orderly stop (a hint at its cause). A completed run's lines are not here when the
  // session reported them itself (Session::report_note).
  std::vector<std::string> notes;
};

// The notes of a completed run about its uneven data lines.
std::vector<std::string> uneven_case_notes(const RunTables& tables);
// Its notes about what the document lost: one line per kind, with the count and the
// first place.
std::vector<std::string> loss_notes(const RunTables& tables);

// The note of a run that stopped because its document ended before the begin-data
// line: the first line that would have been a keyword in lower case (none when there is
// no such line, or the run stopped elsewhere).
std::vector<std::string> keyword_case_notes(const RunTables& tables);

// One conversion run, from the banner to the return to the text screen.
RunOutcome run_program(Session& session, RunTables& tables);

}  // namespace kelvanto
