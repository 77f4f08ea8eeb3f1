#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/limits.h"
#include "platform/console.h"
#include "platform/file_services.h"
#include "platform/screen_events.h"
#include "platform/video_device.h"

namespace kelvanto {

// One glyph of the bitmap font: width W, then the row values of cell rows 2 to 13.
struct Glyph {
  std::int16_t width = 0;
  std::array<std::int16_t, 12> rows{};
};

// Every entry holds it until the font is loaded, and codes without an entry are drawn
// with it: width 5 and, for each cell row j from 2 to 13, the row value j.
inline Glyph fallback_glyph() {
  Glyph glyph;
  glyph.width = 5;
  for (int j = 2; j <= 13; ++j) glyph.rows[static_cast<std::size_t>(j - 2)] = static_cast<std::int16_t>(j);
  return glyph;
}

// The platform services the core reaches, and the small pieces of state that live for
// the whole run and are shared by several stages. The tables of the conversion itself
// are in RunTables.
struct Session {
  VideoDevice& video;
  Console& console;
  FileServices& files;
  ScreenEvents& events;

  // Command-line arguments not used yet as output names, in order.
  std::vector<std::string> spare_output_names;

  // The syntax file that --syntax names (empty when none is asked for), and the run's
  // date that it records.
  std::string syntax_name;
  std::string run_date;

  std::unique_ptr<DocumentFile> document;
  std::unique_ptr<OutputFile> output;
  std::unique_ptr<OutputFile> syntax;
  // The names the file dialog settled, as they were used to open the files.
  std::string document_name;
  std::string output_name;
  // The overwrite question was not answered yes (or the run has not got that far): the
  // output is opened when its first line is written.
  bool output_pending() const { return !output; }

  // Bitmap font, codes 1 to 150.
  std::array<Glyph, 150> glyph_table{};

  // Progress spinner: shared by every long loop, never reset.
  int spinner_calls = 0;
  int spinner_shape = 1;

  // Line notice of the header lines.
  bool first_notice = true;
  std::string previous_line_number_text;
  std::string previous_line_text;

  // Name list panel.
  int panel_row = 0;
  bool panel_wrapped = false;

  // Label-line dialogs.
  int undefined_count = 0;
  int shown_variable = 0;

  Session(VideoDevice& video_device, Console& line_console, FileServices& file_services,
          ScreenEvents& screen_events)
      : video(video_device), console(line_console), files(file_services), events(screen_events) {
    glyph_table.fill(fallback_glyph());
  }
};

}  // namespace kelvanto
