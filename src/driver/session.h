#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/output_sink.h"
#include "output/stats_dictionary.h"
#include "platform/file_services.h"
#include "ui/ui.h"

namespace kelvanto {

// What a frontend hands the driver for one run: the devices, and the files the run
// opens. The stages get only the parts they use (the Ui, the open document, an output
// sink).
struct Session {
  FileServices& files;
  Ui ui;

  // Threads for the passes over the data section; 0: one per hardware thread.
  int jobs = 0;
  // Bytes of the document the passes read at a time; 0: chosen from jobs.
  std::size_t block_size = 0;

  // Command-line arguments not used yet as output names, in order.
  std::vector<std::string> spare_output_names;

  // The syntax file that --syntax names (empty when none is asked for), and the run's
  // date that it records.
  std::string syntax_name;
  std::string run_date;

  // The SPSS and Stata files of --sav and --dta, in the order the command line names
  // them; the syntax file's question comes after the first syntax_question_at of
  // theirs. The codes of --missing are user-missing values in them and in the syntax.
  struct StatsFile {
    StatsFormat format = StatsFormat::sav;
    std::string name;
    std::unique_ptr<OutputFile> file;
  };
  std::vector<StatsFile> stats_files;
  std::size_t syntax_question_at = 0;
  std::vector<MissingCode> missing_codes;

  // Where a completed run's lines for standard error go as soon as its output is in
  // place, before the final pause; unset, they come back in the run's outcome.
  std::function<void(const std::string&)> report_note;

  std::unique_ptr<DocumentFile> document;
  std::unique_ptr<OutputFile> output;
  std::unique_ptr<OutputFile> syntax;
  // The names the file dialog settled, as they were used to open the files.
  std::string document_name;
  std::string output_name;
  // The overwrite question was not answered yes (or the run has not got that far): the
  // output is opened when its first line is written.
  bool output_pending() const { return !output; }

  Session(VideoDevice& video_device, Console& line_console, FileServices& file_services,
          ScreenEvents& screen_events)
      : files(file_services), ui(video_device, line_console, screen_events) {}
};

}  // namespace kelvanto
