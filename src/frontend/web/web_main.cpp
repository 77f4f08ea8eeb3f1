// The program in the browser: one run on the page's canvas, then its exit status and
// its lines for standard error beneath it. Each run is an instance of its own: the page
// starts a fresh one for the next document.
#include <memory>
#include <string>

#include "base/tables.h"
#include "driver/driver.h"
#include "emulation/emulated_console.h"
#include "emulation/emulated_video.h"
#include "frontend/terminal/visible_text.h"
#include "frontend/web/page_bridge.h"
#include "frontend/web/web_files.h"
#include "frontend/web/web_frontend.h"
#include "platform/local_date.h"

int main() {
  using namespace kelvanto;
  auto screen = std::make_unique<ScreenState>();
  WebFrontend frontend(*screen);
  std::string lines;
  int status = 0;
  {
    EmulatedVideo video(*screen, frontend);
    EmulatedConsole console(*screen, frontend, frontend);
    WebFiles files;
    Session session(video, console, files, frontend);
    frontend.follow_syntax_name(session.syntax_name);
    session.run_date = local_date();
    auto tables = std::make_unique<RunTables>();
    const RunOutcome outcome = run_program(session, *tables);
    // The lines standard error would show, as the terminal shows them.
    for (const std::string& note : outcome.notes) lines += "kelvanto: " + visible_text(note) + "\n";
    if (!outcome.error.empty()) lines += "kelvanto: " + visible_text(outcome.error) + "\n";
    status = outcome.exit_status;
  }
  // The session's files are closed: an output not completed has been abandoned.
  frontend.present(true);
  page_finished(status, lines.c_str());
  return status;
}
