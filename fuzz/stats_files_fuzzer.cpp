// A whole run with --sav, --dta and --missing on an arbitrary document, as the
// whole-run fuzzer makes it: the document before the first NUL byte, console answers
// after it. The files appear exactly when the run completes, never with a temporary
// file left over; each begins as its format does, and the SPSS file's header gives the
// number of cases the output holds. Any other end of the run is a fatal error or a
// stop with a message, never a crash: the names, labels and values of every document go
// through the files' own rules before ReadStat sees them.
#include <cstring>
#include <string>

#include "conversion_checks.h"
#include "reused_platform.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

// The data lines of the output: those after its begin-data line.
std::size_t data_line_count(const std::string& output) {
  const std::vector<std::string> lines = fuzzing::output_lines(output);
  std::size_t k = 0;
  while (k < lines.size() && lines[k] != "begin data") ++k;
  if (k == lines.size()) fail("no begin-data line");
  return lines.size() - k - 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzzing::ReusedPlatform lease({"doc.txt", "out.dat"});
  TestPlatform& t = *lease;
  t.session.stats_files.push_back({StatsFormat::sav, "out.sav", {}});
  t.session.stats_files.push_back({StatsFormat::dta, "out.dta", {}});
  t.session.missing_codes = {{"-9", -9}, {"-8", -8}};
  t.session.run_date = "2026-12-22";
  fuzzing::take_document_and_answers(t, input);
  const RunOutcome outcome = t.run();
  const bool written = t.files.files.count("out.sav") > 0 && t.files.files.count("out.dta") > 0;
  if (written != (outcome.exit_status == 0)) fail("the files of a run that did not complete, or none");
  if (t.files.files.size() != (written ? 4u : 1u)) fail("a temporary file or an output left over");
  if (outcome.exit_status == 2 && outcome.error.empty()) fail("a fatal error without its message");
  if (!written) return 0;
  const std::string& sav = t.files.files["out.sav"];
  if (!sav.starts_with("$FL2") || sav.size() < 84) fail("an SPSS file without its header");
  std::int32_t cases = 0;
  std::memcpy(&cases, sav.data() + 80, sizeof cases);  // the header's count of cases
  if (static_cast<std::size_t>(cases) != data_line_count(t.files.files["out.dat"]))
    fail("an SPSS file with another number of cases than the output");
  if (!t.files.files["out.dta"].starts_with("<stata_dta>")) fail("a Stata file without its header");
  return 0;
}
