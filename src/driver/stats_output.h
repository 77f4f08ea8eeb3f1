#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/tables.h"
#include "driver/session.h"
#include "output/stats_writer.h"

namespace kelvanto {

// The SPSS and Stata files of --sav and --dta, written from the same cases as the
// output while the data pass writes them.

// The writers of the files the command line asks for, begun once the layout is settled
// (after the dictionary); notes gets what their dictionaries hold otherwise than the
// output's.
std::vector<std::unique_ptr<StatsWriter>> begin_stats_files(Session& session, const RunTables& tables,
                                                            std::vector<std::string>& notes);

// The data pass's sink: the data lines go to the output and to every writer. A line
// that comes in pieces goes on to the output piece by piece, and is joined for the
// writers, which read whole lines.
struct DataLinesTee final : OutputSink {
  OutputSink& output;
  std::vector<std::unique_ptr<StatsWriter>>& writers;
  std::string unfinished_line;
  DataLinesTee(OutputSink& data_output, std::vector<std::unique_ptr<StatsWriter>>& stats_writers)
      : output(data_output), writers(stats_writers) {}
  void write_line(std::string_view line) override;
  void write_lines(std::string_view lines) override;
  void write_line_groups(std::span<const std::string_view> groups) override;
  // The writers take their cases in order: the lines come through write_line_groups.
  bool begin_placed_lines() override { return false; }
};

// Ends every file after the data pass; returns the writers' notes.
std::vector<std::string> finish_stats_files(std::vector<std::unique_ptr<StatsWriter>>& writers);

// Puts the files in place, after the output and the syntax file. A failure is fatal and
// says that the output is complete all the same.
void complete_stats_files(Session& session);

}  // namespace kelvanto
