// The passes over the data section in blocks, on several threads, against the same
// passes on one thread and against one line at a time through read_case. The first
// byte of the input gives the number of variables, the second which of them are
// dropped; the rest is the data section; its length chooses one of the numbers of jobs
// and block sizes tried. The census figures and the data lines must be the same at
// every number of jobs and every block size, small blocks included (lines longer than
// a block are read in pieces), and the data pass in ranges must place the lines the data
// pass in order writes.
#include <mutex>
#include <string>
#include <vector>

#include "base/tables.h"
#include "output/case_reader.h"
#include "output/field_layout.h"
#include "output/parallel_passes.h"
#include "platform/buffered_files.h"
#include "reference_document.h"
#include "testing/test_platform.h"

using namespace kelvanto;
using kelvanto::fuzzing::fail;

namespace {

struct PassResult {
  CensusFigures census;
  std::string lines;
};

PassResult run_passes(const std::string& text, RunTables& tables, const PassSettings& settings,
                      bool lay_out) {
  const std::unique_ptr<BufferedDocument> opened = document_over(text, 64);
  BufferedDocument& document = *opened;
  PassResult result;
  std::int64_t told = 0;
  result.census =
      census_pass(document, tables.variable_count, settings, [&](std::int64_t lines) { told += lines; });
  if (told != result.census.case_count) fail("the census told of another number of lines");
  if (lay_out) {
    tables.case_count = result.census.case_count;
    tables.max_width = result.census.max_width;
    tables.max_decimals = result.census.max_decimals;
    lay_out_fields(tables);
    settle_field_kinds(tables);
  }
  document.rewind();
  told = 0;
  data_pass(
      document, tables, settings, [&](std::int64_t lines) { told += lines; },
      [&](std::span<const std::string_view> groups) {
        for (std::string_view lines : groups) result.lines += lines;
      });
  if (told != result.census.case_count) fail("the data pass told of another number of lines");
  // The pass whose threads place their ranges' lines themselves writes the same lines.
  if (ranges_usable(document, tables, settings, result.census.ranges)) {
    std::string placed;
    std::mutex mutex;
    told = 0;
    data_pass_in_ranges(
        document, tables, settings, result.census.ranges, [&](std::int64_t lines) { told += lines; },
        [&](std::uint64_t offset, std::string_view lines) {
          const std::lock_guard<std::mutex> lock(mutex);
          const std::size_t at = static_cast<std::size_t>(offset);
          if (placed.size() < at + lines.size()) placed.resize(at + lines.size(), '\0');
          placed.replace(at, lines.size(), lines);
        });
    if (told != result.census.case_count) fail("the pass in ranges told of another number of lines");
    if (placed != result.lines) fail("the pass in ranges placed other lines than the pass in order wrote");
  }
  return result;
}

bool same_losses(const LossTally& a, const LossTally& b) {
  for (int kind = 0; kind < DATA_LOSS_KINDS; ++kind) {
    const LossTally::Kind &x = a.kinds[kind], &y = b.kinds[kind];
    if (x.count != y.count || x.first_line != y.first_line ||
        std::string_view(x.first.bytes.data(), x.first.length) !=
            std::string_view(y.first.bytes.data(), y.first.length))
      return false;
  }
  return true;
}

bool same_census(const CensusFigures& a, const CensusFigures& b) {
  return a.case_count == b.case_count && a.max_width.items == b.max_width.items &&
         a.max_decimals.items == b.max_decimals.items && a.short_case_count == b.short_case_count &&
         a.first_short_case == b.first_short_case && a.long_case_count == b.long_case_count &&
         a.first_long_case == b.first_long_case && same_losses(a.losses, b.losses);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int variables = 1 + data[0] % 40;
  const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  RunTables tables;
  std::vector<std::string> names;
  for (int v = 1; v <= variables; ++v) names.push_back("v" + std::to_string(v));
  define_variables(tables, names);
  for (int v = 1; v <= variables; ++v) tables.is_dropped[v] = (data[1] >> (v % 8)) & 1 && v % 3 == 0;

  // The reference: one thread, and one block for an input of up to 16 kB (a block of
  // the size a run reads costs more to make than the input costs to check).
  const PassResult single = run_passes(text, tables, PassSettings{1, 16384}, true);

  // One line at a time through the case reader.
  {
    const std::unique_ptr<BufferedDocument> opened = document_over(text, 64);
    BufferedDocument& document = *opened;
    PerVariable widths, places, int_parts;
    CaseRecord record;
    std::int64_t cases = 0;
    while (read_case(document, variables, record, widths, places, int_parts)) ++cases;
    if (cases != single.census.case_count) fail("the census counted another number of cases");
    widths.grow_to(variables, 0);
    places.grow_to(variables, 0);
    if (widths.items != single.census.max_width.items || places.items != single.census.max_decimals.items)
      fail("the census measured the variables otherwise than one line at a time");
  }

  // One of these settings an input, chosen by its length, so that an input costs two
  // passes and the threads of one number of jobs; the fuzzing meets every one.
  static constexpr PassSettings tried[] = {PassSettings{1, 16}, PassSettings{2, 16}, PassSettings{1, 100},
                                           PassSettings{8, 40}, PassSettings{3, 2048}};
  {
    const PassSettings settings = tried[size % std::size(tried)];
    const PassResult several = run_passes(text, tables, settings, false);
    if (!same_census(several.census, single.census)) fail("the census differs with another number of jobs");
    if (several.lines != single.lines) fail("the data lines differ with another number of jobs");
  }
  return 0;
}
