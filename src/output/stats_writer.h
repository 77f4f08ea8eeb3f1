#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output/stats_dictionary.h"
#include "platform/file_services.h"

namespace kelvanto {

// Whether this build writes SPSS and Stata files (it does where ReadStat was found).
bool stats_files_built();

// What one SPSS or Stata file is made from besides its dictionary.
struct StatsFacts {
  std::string file_name;  // as messages name the file
  std::vector<MissingCode> missing_codes;
  std::int64_t case_count = 0;       // from the census
  std::int64_t first_data_line = 0;  // the document line of the first case
  int jobs = 1;                      // threads that read the fields of a large block
};

// Writes an SPSS or Stata file, case by case, from the data lines of the output as the
// data pass hands them on: every field is read back as a number (a blank field is
// system-missing, a missing code of --missing a user-missing value). Nothing but the
// case in hand is held. The file is told the number of cases first; a data pass that
// gives another number means the document changed.
class StatsWriter {
 public:
  StatsWriter(const StatsDictionary& dictionary, const StatsFacts& facts, OutputFile& file);
  ~StatsWriter();
  StatsWriter(const StatsWriter&) = delete;
  StatsWriter& operator=(const StatsWriter&) = delete;

  // Groups of whole data lines in order, each ended with CR LF, all of the one width
  // that the layout gives them.
  void write_line_groups(std::span<const std::string_view> groups);
  // Ends the file after the last case; returns, for standard error, what it holds
  // otherwise than the output gives it.
  std::vector<std::string> finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kelvanto
