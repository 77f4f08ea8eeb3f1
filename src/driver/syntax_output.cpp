/*
 * Carries one side file through a run in three calls that share session.syntax: the first fills
 * it, the second writes its lines and the last puts it in place. While it is empty, the last two
 * do nothing.
 */
#include "driver/syntax_output.h"

#include "driver/side_files.h"
#include "output/syntax_file.h"

namespace kelvanto {

void begin_syntax_file(Session& session) {
  if (session.syntax_name.empty()) return;
  session.syntax = begin_side_file(session, session.syntax_name, "syntax file");
}

std::vector<std::string> write_syntax_file(Session& session, const RunTables& tables) {
  if (!session.syntax) return {};
  // The output's name is final by now, even where a fallback name replaced the typed one.
  SyntaxFacts facts{session.files.absolute_name(session.output_name), session.document_name,
                    session.run_date};
  for (const MissingCode& code : session.missing_codes) facts.missing_codes.push_back(code.text);
  const SyntaxFile syntax = syntax_file(tables, facts);
  for (const std::string& line : syntax.lines) session.syntax->write_line(line);
  return syntax.notes;
}

void complete_syntax_file(Session& session) {
  if (session.syntax) complete_side_file(session, *session.syntax);
}

}  // namespace kelvanto
