#include "driver/file_dialog.h"

#include "base/fixed_text.h"
#include "base/limits.h"
#include "base/run_errors.h"
#include "driver/side_files.h"
#include "ui/console_io.h"

namespace kelvanto {
namespace {

// Names are taken whole; where one is shown it is padded to at least 16 characters,
// so that a short name looks as it always has.
std::string shown_name(std::string_view name) {
  return name.size() >= static_cast<std::size_t>(FILE_NAME_LENGTH)
             ? std::string(name)
             : padded(std::string(name), FILE_NAME_LENGTH);
}

constexpr std::string_view refused_output = "  This is the input document; it cannot be the output file.";
constexpr std::string_view refused_syntax = "  This is the syntax file; it cannot be the output file.";

// The line that refuses name as the output, empty when it may be the output.
std::string refusal(Session& session, const std::string& name) {
  if (session.files.is_open_document(name)) return std::string(refused_output);
  if (!session.syntax_name.empty() && name == session.syntax_name) return std::string(refused_syntax);
  for (const Session::StatsFile& stats : session.stats_files)
    if (name == stats.name)
      return "  This is the " + std::string(stats_file_kind(stats.format)) +
             "; it cannot be the output file.";
  return {};
}

void write_cannot(Session& session, std::string_view what, std::string_view shown,
                  const std::string& reason) {
  write_line(session.ui, std::string(what) + shown_name(shown) + " (" + reason + ")");
}

// The overwrite question about an existing file; true for "Y" or "y".
bool overwrite_confirmed(Session& session, std::string_view shown) {
  write_line(session.ui, " ");
  write_line(session.ui, "  The present contents of " + shown_name(shown) + " will be lost.");
  write_open(session.ui, "                                    Okay? (Y or N): ");
  return is_yes(read_answer(session.ui));
}

// Creates the output's temporary file; says why when it cannot be.
std::unique_ptr<OutputFile> begin_output(Session& session, const std::string& name, std::string_view shown) {
  OutputOpening opening = session.files.try_open_output(name);
  if (!opening.output) {
    write_cannot(session, "  Cannot create: ", shown, opening.reason);
  } else {
    session.output_name = name;  // every output begun here becomes the output
    session.ui.events.output_named(name);
  }
  return std::move(opening.output);
}

// One fallback name: refused when it is the document or cannot be created, asked about
// when it exists. Empty when the next name is to be tried.
std::unique_ptr<OutputFile> try_fallback_name(Session& session, const std::string& name) {
  if (const std::string refused = refusal(session, name); !refused.empty()) {
    write_line(session.ui, refused);
    return nullptr;
  }
  const OutputPlace place = session.files.look_at_output(name);
  if (place.kind == OutputPlace::Kind::unusable) {
    write_cannot(session, "  Cannot create: ", name, place.reason);
    return nullptr;
  }
  if (place.kind == OutputPlace::Kind::existing && !overwrite_confirmed(session, name)) return nullptr;
  return begin_output(session, name, name);
}

// The fallback path: the command-line arguments not used yet, in order, then the
// prompt, asked again while no name is settled.
std::unique_ptr<OutputFile> fallback_output(Session& session) {
  while (!session.spare_output_names.empty()) {
    std::string name = trimmed_name(session.spare_output_names.front());
    session.spare_output_names.erase(session.spare_output_names.begin());
    if (name.empty()) continue;
    if (auto output = try_fallback_name(session, name)) return output;
  }
  write_line(session.ui, " File name missing or blank - please enter file name");
  for (;;) {
    write_open(session.ui, " UNIT 2? ");
    std::string name = trimmed_name(read_answer(session.ui));
    if (name.empty()) continue;
    if (auto output = try_fallback_name(session, name)) return output;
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
  for (;;) {
    for (int i = 0; i < 4; ++i) write_line(session.ui, " ");
    write_open(session.ui, " Enter name of data file:   ");
    const std::string typed = read_answer(session.ui);
    const std::string name = trimmed_name(typed);
    if (name.empty()) {
      write_line(session.ui, "  File not found: " + shown_name(typed));
      continue;
    }
    DocumentOpening opening = session.files.try_open_document(name);
    if (opening.document) {
      session.document = std::move(opening.document);
      session.document_name = name;
      session.ui.events.document_opened(name);
      break;
    }
    if (opening.not_found) {
      write_line(session.ui, "  File not found: " + shown_name(typed));
    } else {
      write_cannot(session, "  Cannot read: ", typed, opening.reason);
    }
  }

  for (;;) {
    write_open(session.ui, " Enter name of output file:   ");
    const std::string typed = read_answer(session.ui);
    const std::string name = trimmed_name(typed);
    if (name.empty()) {
      write_line(session.ui, "  File will be created: " + shown_name(typed));
      session.output = fallback_output(session);
      return;
    }
    if (const std::string refused = refusal(session, name); !refused.empty()) {
      write_line(session.ui, refused);
      continue;
    }
    const OutputPlace place = session.files.look_at_output(name);
    if (place.kind == OutputPlace::Kind::unusable) {
      write_cannot(session, "  Cannot create: ", typed, place.reason);
      continue;
    }
    if (place.kind == OutputPlace::Kind::absent) {
      // Created at once, so that a name that cannot be created is asked again now.
      session.output = begin_output(session, name, typed);
      if (!session.output) continue;
      write_line(session.ui, "  File will be created: " + shown_name(typed));
      return;
    }
    // Any answer but yes leaves the output to be named when its first line is written.
    if (!overwrite_confirmed(session, typed)) return;
    session.output = begin_output(session, name, typed);
    if (session.output) return;
  }
}

void write_output_line(Session& session, std::string_view line) {
  if (session.output_pending()) session.output = fallback_output(session);
  session.output->write_line(line);
}

void PendingOutput::write_lines(std::string_view lines) {
  // The first line opens the output when the dialog left it unopened.
  if (session.output_pending() && !lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    write_output_line(session, lines.substr(0, end));
    lines.remove_prefix(end + 2);
  }
  if (!lines.empty()) session.output->write_lines(lines);
}

void PendingOutput::write_line_groups(std::span<const std::string_view> groups) {
  if (groups.empty()) return;
  if (session.output_pending()) {
    write_lines(groups.front());
    groups = groups.subspan(1);
  }
  session.output->write_line_groups(groups);
}

}  // namespace kelvanto
