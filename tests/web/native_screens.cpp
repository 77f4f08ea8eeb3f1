// The emulated screen of a run made in-process, as the web page's test compares it with
// the page's canvas: the files of a folder as the run's files, the lines of an answers
// file as its console input (the input ends after the last), and the screen written as
// read-N.png at the N-th console read (from 1) and as end.png when the run is over.
//   kelvanto_native_screens FILES-FOLDER ANSWERS OUT-FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_platform.h"

namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvanto;
  namespace fs = std::filesystem;
  if (argc != 4) {
    std::fprintf(stderr, "usage: kelvanto_native_screens FILES-FOLDER ANSWERS OUT-FOLDER\n");
    return 2;
  }
  const fs::path folder = argv[1];
  const fs::path out = argv[3];
  fs::create_directories(out);
  // A last line without its line feed is a line, as at the end of a pipe.
  std::vector<std::string> answers;
  std::istringstream lines(file_text(argv[2]));
  for (std::string line; std::getline(lines, line);) answers.push_back(line);

  TestPlatform t(answers);
  if (fs::is_directory(folder)) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_directory())
        t.files.directories.insert(name);
      else
        t.files.files[name] = file_text(entry.path());
    }
  }
  int read = 0;
  t.input.before_read = [&] {
    write_screen_png(t.screen, (out / ("read-" + std::to_string(++read) + ".png")).string());
  };
  const RunOutcome outcome = t.run();
  write_screen_png(t.screen, (out / "end.png").string());
  std::ofstream(out / "status") << outcome.exit_status << "\n";
  return 0;
}
