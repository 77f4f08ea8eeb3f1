/*
 * Settles the files written beside the output through a short dialog on the text screen, and later
 * puts them in place. begin_side_files follows the command line's order and calls begin_side_file,
 * which returns a file to write or ends the run with an exception. Since complete_side_file runs
 * after the output is complete, its error message names that output.
 */
#include "driver/side_files.h"

#include "base/run_errors.h"
#include "driver/syntax_output.h"
#include "ui/console_io.h"

namespace kelvanto {

std::string_view stats_file_kind(StatsFormat format) {
  return format == StatsFormat::sav ? "SPSS file" : "Stata file";
}

std::unique_ptr<OutputFile> begin_side_file(Session& session, const std::string& name,
                                            std::string_view kind) {
  std::string capitalised(kind);
  // Only an ASCII lower-case first letter changes: "syntax file" becomes "Syntax file", while
  // "SPSS file" stays as it is.
  if (!capitalised.empty() && capitalised[0] >= 'a' && capitalised[0] <= 'z') capitalised[0] -= 'a' - 'A';
  // Tested before the look at the name, so the user is never asked to overwrite the input
  // document.
  if (session.files.is_open_document(name))
    throw FatalError("the " + std::string(kind) + " " + name + " is the input document");
  const OutputPlace place = session.files.look_at_output(name);
  if (place.kind == OutputPlace::Kind::unusable)
    throw FatalError("cannot create " + name + ": " + place.reason);
  if (place.kind == OutputPlace::Kind::existing) {
    write_line(session.ui, " ");
    write_line(session.ui,
               "  The present contents of the " + std::string(kind) + " " + name + " will be lost.");
    write_open(session.ui, "                                    Okay? (Y or N): ");
    if (!is_yes(read_answer(session.ui))) {
      // The user keeps the file; a conversion without the file it asked for is not
      // what the command line said, so the run ends here, before anything is read.
      write_line(session.ui, "  " + capitalised + " kept: " + name);
      write_line(session.ui, " Stop - Program terminated.");
      throw RunStopped{};
    }
  } else {
    write_line(session.ui, "  " + capitalised + " will be created: " + name);
  }
  return session.files.open_output(name);
}

void complete_side_file(Session& session, OutputFile& file) {
  try {
    file.close();
  } catch (const FatalError& error) {
    throw FatalError(std::string(error.what()) + " (the output " + session.output_name + " is complete)");
  }
}

void begin_side_files(Session& session) {
  // Runs one step past the last file so that the syntax question can also come last: with two
  // files and syntax_question_at 2, steps 0 and 1 settle the files and step 2 only the syntax
  // file.
  for (std::size_t k = 0; k <= session.stats_files.size(); ++k) {
    if (k == session.syntax_question_at) begin_syntax_file(session);
    if (k == session.stats_files.size()) break;
    Session::StatsFile& stats = session.stats_files[k];
    stats.file = begin_side_file(session, stats.name, stats_file_kind(stats.format));
  }
}

}  // namespace kelvanto
