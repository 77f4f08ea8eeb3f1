/*
 * Runs one conversion from the banner to the final screen and turns a normal end, an orderly stop,
 * a fatal error or exhausted memory into an exit status, an error line and notes. The header part
 * and a census fill the run tables; then the document is rewound and the data pass writes the
 * output from them, so the order of the stages in convert is fixed. Stages end a run early by
 * throwing, and run_program then discards the files, while a run that gets through completes them
 * and builds its notes from the same tables.
 */
#include "driver/driver.h"

#include <new>
#include <optional>

#include "base/fixed_text.h"
#include "base/run_errors.h"
#include "document/label_ordering.h"
#include "document/value_labels.h"
#include "document/variable_list.h"
#include "driver/data_position.h"
#include "driver/file_dialog.h"
#include "driver/side_files.h"
#include "driver/stats_output.h"
#include "driver/syntax_output.h"
#include "output/census.h"
#include "output/data_writer.h"
#include "output/dictionary.h"
#include "ui/console_io.h"
#include "ui/display.h"
#include "ui/font.h"
#include "ui/message.h"

namespace kelvanto {
namespace {

void write_banner(Session& session) {
  for (int i = 0; i < 4; ++i) write_line(session.ui, " ");
  write_line(session.ui, "                        Program Kelvanto");
  write_line(session.ui, "                     Network Utility Program ");
  write_line(session.ui, "                     Version 4.0   July, 1999");
  write_line(session.ui, "                     Written by the Kelvanto developers");
  write_line(session.ui, "                    Kelvanto free-format conversion project");
  write_line(session.ui, "                     Available wherever it is built");
  write_line(session.ui, " ");
  write_line(session.ui, " ");
}

// The conversion is complete: the output replaces its name.
void complete_files(Session& session) {
  session.document.reset();
  // Comes before the first file is completed: an exception here still finds the output and the
  // side files pending, and run_program discards them.
  session.ui.events.flush();  // a run that could not be shown is not completed
  if (session.output) session.output->close();
  complete_syntax_file(session);
  complete_stats_files(session);
}

// Any other end: the output's temporary file goes, and its name keeps what it held.
void discard_files(Session& session) {
  // Resetting an empty pointer does nothing, so this works from whatever stage the run had
  // reached, even before a file was opened.
  session.document.reset();
  session.output.reset();
  session.syntax.reset();
  for (Session::StatsFile& stats : session.stats_files) stats.file.reset();
}

// What the run is reading, for the report of a failure that has no words of its own
// (memory that ran out).
// It outlives the stages, so that the report made after they have unwound can still
// read where the header part was.
struct RunPlace {
  enum class Stage { files, header, data, done } stage = Stage::files;
  // Empty until the document is open. discard_files closes the document before the report is made,
  // so by then only plain values such as line_in_hand may be read here, not the document it refers
  // to.
  std::optional<HeaderReading> header;
};

std::string out_of_memory(const Session& session, const RunPlace& place) {
  std::string text = "out of memory";
  if (place.stage == RunPlace::Stage::header && place.header)
    text +=
        " while reading line " + std::to_string(place.header->line_in_hand) + " of " + session.document_name;
  if (place.stage == RunPlace::Stage::data)
    text += " while reading the data lines of " + session.document_name;
  return text;
}

// Returns the lines for standard error that are left to report.
std::vector<std::string> convert(Session& session, RunTables& tables, RunPlace& place) {
  set_video_mode(session.ui, TEXT_MODE);
  write_banner(session);
  // Must come before the header reading is set up, which dereferences session.document.
  select_files(session);
  begin_side_files(session);
  init_graphics(session.ui);
  HeaderReading& header = place.header.emplace(session.ui, *session.document);
  // Set only once the header reading exists, so the report finds a line number whenever it sees
  // this stage.
  place.stage = RunPlace::Stage::header;
  read_variable_list(header, tables);
  read_value_labels(header, tables);
  draw_message(session.ui, 100, 420, 10, " Please wait while data is processed.`");
  sort_labels(header, tables);
  // The label section can end just before the begin-data line or just after it. A line still
  // unread is consumed and counted here, so header_line_count covers exactly the lines that
  // rewind_and_skip must pass over.
  check_data_header(*session.document, tables);
  place.stage = RunPlace::Stage::data;
  PendingOutput output(session);
  DataPasses passes{session.ui, *session.document, output, session.jobs, session.block_size};
  take_census(passes, tables);
  // Throws a FatalError when the document now has fewer lines than the header part had.
  rewind_and_skip(*session.document, tables);
  write_dictionary(passes, tables);
  std::vector<std::string> stats_notes;
  std::vector<std::unique_ptr<StatsWriter>> stats_writers = begin_stats_files(session, tables, stats_notes);
  DataLinesTee data_lines(output, stats_writers);
  DataPasses data_passes{session.ui, *session.document, data_lines, session.jobs};
  // Without stats writers the lines go straight to the output with the session's block size.
  // Otherwise the tee takes them, and data_passes leaves the block size at its default.
  write_data(stats_writers.empty() ? passes : data_passes, tables);
  const std::vector<std::string> written_notes = finish_stats_files(stats_writers);
  stats_notes.insert(stats_notes.end(), written_notes.begin(), written_notes.end());
  std::vector<std::string> side_notes = write_syntax_file(session, tables);
  // Syntax notes come first, then those from beginning the stats files, then those from finishing
  // them.
  side_notes.insert(side_notes.end(), stats_notes.begin(), stats_notes.end());
  // Everything is written out and in place before completion is claimed.
  complete_files(session);
  place.stage = RunPlace::Stage::done;
  // Said as soon as the output is in place: a run ended during the final pause (a
  // signal) has written its output and said what it did to the data.
  std::vector<std::string> notes = uneven_case_notes(tables);
  const std::vector<std::string> losses = loss_notes(tables);
  notes.insert(notes.end(), losses.begin(), losses.end());
  notes.insert(notes.end(), side_notes.begin(), side_notes.end());
  // Notes handed over here are cleared so that the caller does not report them a second time.
  // Without the callback they are returned, and so reach the caller only after the final Enter.
  if (session.report_note) {
    for (const std::string& note : notes) session.report_note(note);
    notes.clear();
  }
  draw_message(session.ui, 100, 385, 13, " Processing is complete. Press enter to end.`");
  draw_message(session.ui, 100, 400, 13, " Screen will clear.`");
  wait_for_enter(session.ui);
  set_video_mode(session.ui, TEXT_MODE);
  return notes;
}

}  // namespace

std::vector<std::string> uneven_case_notes(const RunTables& tables) {
  std::vector<std::string> notes;
  const auto cases = [](std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " case had " : " cases had ");
  };
  if (tables.short_case_count > 0)
    notes.push_back(cases(tables.short_case_count) + "fewer values than variables (first on line " +
                    std::to_string(tables.first_short_line) + "); their missing values are blank");
  if (tables.long_case_count > 0)
    notes.push_back(cases(tables.long_case_count) + "more values than variables (first on line " +
                    std::to_string(tables.first_long_line) + "); the extra values were not written");
  return notes;
}

std::vector<std::string> keyword_case_notes(const RunTables& tables) {
  // Both tests are needed: such a line can also be noted in a document whose header is then read
  // to its end, and line number 0 means none was noted.
  if (!tables.ended_before_data || tables.keyword_case_line == 0) return {};
  return {"line " + std::to_string(tables.keyword_case_line) + " reads \"" + tables.keyword_case_text +
          "\"; the keywords are written in lower case"};
}

std::vector<std::string> loss_notes(const RunTables& tables) {
  std::vector<std::string> notes;
  // "1 value was", "2 values were": the count, its noun and the verb that agrees.
  const auto counted = [](std::int64_t count, const char* noun, const char* one, const char* more) {
    // The plural only adds an "s", so a noun passed here must form it that way. A count of 2 with
    // "value", "lost its" and "lost their" gives "2 values lost their".
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s") + " " + (count == 1 ? one : more);
  };
  const auto at = [](const LossNote& note) {
    return "(first on line " + std::to_string(note.first_line) +
           (note.first.empty() ? "" : ": " + note.first) + ")";
  };
  // Indexed by the kind of loss. The order of the tests below is the order in which the notes are
  // reported.
  const LossNote* const data = tables.data_losses.data();
  if (const LossNote& note = data[EMPTY_FIELD]; note.count > 0)
    notes.push_back(counted(note.count, "data line", "has", "have") + " empty fields between commas " +
                    at(note) +
                    "; an empty field is no value, so the values after it belong to the next variables: "
                    "write ^ for a missing value");
  if (const LossNote& note = data[JOINED_BY_LETTER]; note.count > 0)
    notes.push_back(counted(note.count, "value", "holds letters and was", "hold letters and were") +
                    " read as several values " + at(note));
  if (const LossNote& note = data[JOINED_BY_MINUS]; note.count > 0)
    notes.push_back(
        counted(note.count, "value", "with a minus after a digit was", "with a minus after a digit were") +
        " read as several values, the later ones negative " + at(note));
  if (const LossNote& note = data[QUOTES]; note.count > 0)
    notes.push_back(counted(note.count, "data line", "holds", "hold") +
                    " quotes, which the data section reads as separators " + at(note));
  if (const LossNote& note = data[LEADING_ZERO]; note.count > 0)
    notes.push_back(counted(note.count, "value", "lost its", "lost their") + " leading zeros " + at(note));
  // The sample already holds both forms: a 16-letter name abcdefghijklmnop is shown as
  // "abcdefghijklmnop as abcdefghijklmno".
  if (tables.cut_names.count > 0)
    notes.push_back(counted(tables.cut_names.count, "variable name", "was", "were") + " cut to " +
                    std::to_string(NAME_LENGTH) + " characters " + at(tables.cut_names));
  // Gives the first cut label without a line number, so it does not use the shared place text.
  if (tables.cut_labels.count > 0)
    notes.push_back(counted(tables.cut_labels.count, "value label", "was", "were") + " cut to " +
                    std::to_string(LABEL_LENGTH) + " characters (first: " + tables.cut_labels.first + ")");
  return notes;
}

RunOutcome run_program(Session& session, RunTables& tables) {
  RunOutcome outcome;
  RunPlace place;
  try {
    outcome.notes = convert(session, tables, place);
    outcome.exit_status = EXIT_COMPLETED;
  } catch (const RunStopped&) {
    discard_files(session);
    outcome.exit_status = EXIT_STOPPED;
    // Empty unless the document ended before its data, so a stop for another reason carries no
    // hint.
    outcome.notes = keyword_case_notes(tables);
  } catch (const FatalError& error) {
    // The files go before the screen is touched, so a failure while switching the mode cannot
    // leave a temporary file behind.
    discard_files(session);
    set_video_mode(session.ui, TEXT_MODE);
    outcome.exit_status = EXIT_FATAL;
    outcome.error = error.what();
  } catch (const std::bad_alloc&) {
    // What the run held is given back as the stack unwinds; the temporary files go.
    discard_files(session);
    outcome.exit_status = EXIT_FATAL;
    // Building the text and switching the screen may themselves fail while memory is short; the
    // inner try keeps such a failure from leaving run_program.
    try {
      // Assigned before the mode switch, so the detailed text survives if the switch throws.
      outcome.error = out_of_memory(session, place);
      set_video_mode(session.ui, TEXT_MODE);
    } catch (const std::exception&) {
      // Reached with an empty error only when composing the detailed text failed; the bare words
      // then stand in for it.
      if (outcome.error.empty()) outcome.error = "out of memory";
    }
  }
  return outcome;
}

}  // namespace kelvanto
