/*
 * Feeds the statistics files from the converted data lines on their way to the output.
 * begin_stats_files makes a writer for each file, DataLinesTee hands each line to the output first
 * and then to the writers, and finish_stats_files ends them before complete_stats_files closes the
 * files. The tee's unfinished_line carries a partial line from one call to the next.
 */
#include "driver/stats_output.h"

#include <algorithm>

#include "base/run_errors.h"
#include "driver/side_files.h"
#include "output/parallel_passes.h"

namespace kelvanto {

std::vector<std::unique_ptr<StatsWriter>> begin_stats_files(Session& session, const RunTables& tables,
                                                            std::vector<std::string>& notes) {
  std::vector<std::unique_ptr<StatsWriter>> writers;
  for (Session::StatsFile& stats : session.stats_files) {
    const StatsDictionary dictionary =
        stats_dictionary(tables, stats.format, session.document_name, session.run_date);
    notes.insert(notes.end(), dictionary.notes.begin(), dictionary.notes.end());
    const StatsFacts facts{"the " + std::string(stats_file_kind(stats.format)) + " " + stats.name,
                           session.missing_codes, tables.case_count, tables.header_line_count + 1,
                           pass_settings(session.jobs).jobs};
    // Dereferences the file, so begin_side_files must already have opened it.
    writers.push_back(std::make_unique<StatsWriter>(dictionary, facts, *stats.file));
  }
  return writers;
}

void DataLinesTee::write_line(std::string_view line) {
  output.write_line(line);
  // The writers take lines with their ending, so it is added here; ended must outlive the calls
  // because group only views it.
  const std::string ended = std::string(line) + "\r\n";
  const std::string_view group = ended;
  for (auto& writer : writers) writer->write_line_groups(std::span(&group, 1));
}

// Expects whole lines, as unfinished_line is not consulted here.
void DataLinesTee::write_lines(std::string_view lines) {
  output.write_lines(lines);
  for (auto& writer : writers) writer->write_line_groups(std::span(&lines, 1));
}

void DataLinesTee::write_line_groups(std::span<const std::string_view> groups) {
  output.write_line_groups(groups);
  // An empty group counts as whole, which also keeps back() from being called on an empty view.
  const auto whole_lines = [](std::string_view lines) { return lines.empty() || lines.back() == '\n'; };
  // With no partial line waiting and no piece among the groups, they pass through together without
  // copying.
  if (unfinished_line.empty() && std::all_of(groups.begin(), groups.end(), whole_lines)) {
    for (auto& writer : writers) writer->write_line_groups(groups);
    return;
  }
  // A line too long to be held comes in pieces; the writers read it whole.
  for (std::string_view group : groups) {
    if (unfinished_line.empty() && whole_lines(group)) {
      for (auto& writer : writers) writer->write_line_groups(std::span(&group, 1));
      continue;
    }
    // Gathered only when there are writers, so a long line is not held for nobody. The pieces "12
    // 3" and "4\r\n" reach the writers as one group, "12 34\r\n", even when they come in separate
    // calls.
    if (!writers.empty()) unfinished_line += group;
    if (!whole_lines(group)) continue;
    const std::string_view line = unfinished_line;
    for (auto& writer : writers) writer->write_line_groups(std::span(&line, 1));
    // Cleared only after the writers have read it, since line is a view into this string.
    unfinished_line.clear();
  }
}

std::vector<std::string> finish_stats_files(std::vector<std::unique_ptr<StatsWriter>>& writers) {
  std::vector<std::string> notes;
  for (auto& writer : writers) {
    const std::vector<std::string> more = writer->finish();
    notes.insert(notes.end(), more.begin(), more.end());
  }
  return notes;
}

void complete_stats_files(Session& session) {
  for (Session::StatsFile& stats : session.stats_files) {
    // A file that was never begun has nothing to close.
    if (!stats.file) continue;
    try {
      stats.file->close();
    } catch (const FatalError& error) {
      throw FatalError(std::string(error.what()) + " (the output " + session.output_name + " is complete)");
    }
  }
}

}  // namespace kelvanto
