#include "driver/file_dialog.h"

#include "ui/console_io.h"
#include "base/fixed_text.h"
#include "base/limits.h"
#include "base/run_errors.h"

namespace kelvanto {
namespace {

// Names are taken whole; where one is shown it is padded to at least 16 characters,
// so that a short name looks as it always has.
std::string shown_name(const std::string& name) {
  return name.size() >= static_cast<std::size_t>(FILE_NAME_LENGTH) ? name : padded(name, FILE_NAME_LENGTH);
}

constexpr std::string_view refused_output =
    "  This is the input document; it cannot be the output file.";

// The fallback path: the next command-line argument not used yet, else the prompt,
// asked again while the name is blank. The input document is refused here as well.
std::string fallback_output_name(Session& session) {
  while (!session.spare_output_names.empty()) {
    std::string name = trimmed_name(session.spare_output_names.front());
    session.spare_output_names.erase(session.spare_output_names.begin());
    if (name.empty()) continue;
    if (session.files.is_open_document(name)) {
      write_line(session, refused_output);
      continue;
    }
    return name;
  }
  write_line(session, " File name missing or blank - please enter file name");
  for (;;) {
    write_open(session, " UNIT 2? ");
    std::string name = trimmed_name(read_answer(session));
    if (name.empty()) continue;
    if (session.files.is_open_document(name)) {
      write_line(session, refused_output);
      continue;
    }
    return name;
  }
}

}  // namespace

std::string trimmed_name(std::string_view typed) {
  const auto first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = typed.find_last_not_of(' ');
  return std::string(typed.substr(first, last - first + 1));
}

void select_files(Session& session) {
  std::string name;
  for (;;) {
    for (int i = 0; i < 4; ++i) write_line(session, " ");
    write_open(session, " Enter name of data file:   ");
    std::string typed = read_answer(session);
    name = trimmed_name(typed);
    if (!name.empty() && session.files.exists(name)) break;
    write_line(session, "  File not found: " + shown_name(typed));
  }
  session.document = session.files.open_document(name);

  for (;;) {
    write_open(session, " Enter name of output file:   ");
    std::string typed = read_answer(session);
    name = trimmed_name(typed);
    if (!name.empty() && session.files.is_open_document(name)) {
      write_line(session, refused_output);
      continue;
    }
    if (name.empty() || !session.files.exists(name)) {
      write_line(session, "  File will be created: " + shown_name(typed));
      if (name.empty()) name = fallback_output_name(session);
      session.output = session.files.open_output(name);
      return;
    }
    write_line(session, " ");
    write_line(session, "  The present contents of " + shown_name(typed) + " will be lost.");
    write_open(session, "                                    Okay? (Y or N): ");
    // Any other answer leaves the output to be named when its first line is written.
    if (is_yes(read_answer(session))) session.output = session.files.open_output(name);
    return;
  }
}

void write_output_line(Session& session, std::string_view line) {
  if (session.output_pending()) session.output = session.files.open_output(fallback_output_name(session));
  session.output->write_line(line);
}

}  // namespace kelvanto
