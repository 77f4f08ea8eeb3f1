/*
 * Takes the optional syntax file through a run in three steps that share session.syntax: settle
 * the name and open it, write the lines, close it. The pointer stays null when no name was asked
 * for, and the two later steps then do nothing. A refused name or a declined overwrite leaves the
 * first step by an exception, before the file is opened.
 */
#include "driver/syntax_output.h"

#include "base/run_errors.h"
#include "output/syntax_file.h"
#include "ui/console_io.h"

namespace kelvanto {

void begin_syntax_file(Session& session) {
  const std::string& name = session.syntax_name;
  if (name.empty()) return;
  // Asked before the look at the place, where the document would pass for an ordinary existing
  // file and get the overwrite question.
  if (session.files.is_open_document(name))
    throw FatalError("the syntax file " + name + " is the input document");
  const OutputPlace place = session.files.look_at_output(name);
  if (place.kind == OutputPlace::Kind::unusable)
    throw FatalError("cannot create " + name + ": " + place.reason);
  if (place.kind == OutputPlace::Kind::existing) {
    write_line(session.ui, " ");
    write_line(session.ui, "  The present contents of the syntax file " + name + " will be lost.");
    write_open(session.ui, "                                    Okay? (Y or N): ");
    if (!is_yes(read_answer(session.ui))) {
      // The user keeps the file; a conversion without the syntax it asked for is not
      // what the command line said, so the run ends here, before anything is read.
      write_line(session.ui, "  Syntax file kept: " + name);
      write_line(session.ui, " Stop - Program terminated.");
      throw RunStopped{};
    }
  } else {
    write_line(session.ui, "  Syntax file will be created: " + name);
  }
  session.syntax = session.files.open_output(name);
}

std::vector<std::string> write_syntax_file(Session& session, const RunTables& tables) {
  if (!session.syntax) return {};
  // The output's name is taken now, after the conversion, because a pending output gets its file
  // only when its first line is written.
  const SyntaxFacts facts{session.files.absolute_name(session.output_name), session.document_name,
                          session.run_date};
  const SyntaxFile syntax = syntax_file(tables, facts);
  for (const std::string& line : syntax.lines) session.syntax->write_line(line);
  return syntax.notes;
}

void complete_syntax_file(Session& session) {
  if (!session.syntax) return;
  try {
    session.syntax->close();
  } catch (const FatalError& error) {
    throw FatalError(std::string(error.what()) + " (the output " + session.output_name + " is complete)");
  }
}

}  // namespace kelvanto
