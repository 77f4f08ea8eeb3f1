#include "platform/posix_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "base/run_errors.h"
#include "platform/signal_cleanup.h"

namespace kelvanto {
namespace {

namespace fs = std::filesystem;

struct PosixOutput : ::testing::Test {
  fs::path folder;
  std::string out;
  const std::string old_bytes = std::string("old\r\nbytes\x00\xff", 12);

  void SetUp() override {
    std::string pattern = (fs::path(::testing::TempDir()) / "kelvanto-posix-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    out = (folder / "out.dat").string();
    std::ofstream(out, std::ios::binary) << old_bytes;
    ::chmod(out.c_str(), 0640);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) found.insert(entry.path().filename().string());
    return found;
  }
  std::string contents() const {
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(PosixOutput, TheNameIsReplacedOnlyWhenTheOutputIsClosed) {
  PosixFiles files;
  auto output = files.open_output(out);
  for (int i = 0; i < 20000; ++i) output->write_line("a line of the new output");  // past the buffer
  EXPECT_EQ(contents(), old_bytes);
  EXPECT_EQ(names().size(), 2u);  // the temporary file beside it
  output->close();
  EXPECT_EQ(names(), (std::set<std::string>{"out.dat"}));
  EXPECT_EQ(contents().size(), 20000u * 26);
  struct stat info {};
  ASSERT_EQ(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Groups of lines mixed with single lines, small ones through the buffer and large ones
// written by the system a group list at a time (more groups than one call takes), keep
// their order and every byte; the output is flushed to the disk as it grows.
TEST_F(PosixOutput, GroupsOfLinesKeepTheirOrder) {
  PosixFiles files;
  auto output = files.open_output(out);
  std::string expected;
  std::vector<std::string> texts;
  for (int i = 0; i < 300; ++i)
    texts.push_back(std::string(static_cast<std::size_t>(i * 997 % 70000), static_cast<char>('a' + i % 26)) +
                    "\r\n");
  for (int round = 0; round < 3; ++round) {
    output->write_line("single " + std::to_string(round));
    expected += "single " + std::to_string(round) + "\r\n";
    std::vector<std::string_view> groups;
    for (std::size_t i = static_cast<std::size_t>(round); i < texts.size();
         i += 1 + static_cast<std::size_t>(round)) {
      groups.push_back(texts[i]);
      expected += texts[i];
    }
    output->write_line_groups(groups);
  }
  output->close();
  EXPECT_GT(expected.size(), std::size_t{16} << 20);  // past the flushes made on the way
  EXPECT_EQ(contents(), expected);
}

// Lines placed by several threads at once, each at its own offset and in no order,
// land where their offsets say, after the lines written before them; the lines written
// after them follow them. The output is flushed to the disk as it grows.
TEST_F(PosixOutput, PlacedLinesLandAtTheirOffsets) {
  PosixFiles files;
  auto output = files.open_output(out);
  output->write_line("first");
  ASSERT_TRUE(output->begin_placed_lines());
  constexpr std::size_t LINES = 600000, LINE = 32, THREADS = 4;  // past the flushes made on the way
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      // Thread t places every THREADS-th line, from the last to the first.
      for (std::size_t n = LINES - THREADS + t; n < LINES; n -= THREADS) {
        std::string line = std::to_string(n);
        line.resize(LINE - 2, '.');
        output->place_lines(n * LINE, line + "\r\n");
      }
    });
  for (std::thread& thread : threads) thread.join();
  output->end_placed_lines(LINES * LINE);
  output->write_line("last");
  output->close();
  std::string expected = "first\r\n";
  for (std::size_t n = 0; n < LINES; ++n) {
    std::string line = std::to_string(n);
    line.resize(LINE - 2, '.');
    expected += line + "\r\n";
  }
  expected += "last\r\n";
  EXPECT_EQ(contents(), expected);
}

TEST_F(PosixOutput, AnOutputNotClosedLeavesNoTrace) {
  PosixFiles files;
  {
    auto replacing = files.open_output(out);
    auto fresh = files.open_output((folder / "new.dat").string());
    for (int i = 0; i < 20000; ++i) {
      replacing->write_line("partial");
      fresh->write_line("partial");
    }
  }
  EXPECT_EQ(names(), (std::set<std::string>{"out.dat"}));
  EXPECT_EQ(contents(), old_bytes);
}

// The user agreed to lose what stood under the name when the output was begun: a file
// that appears or changes there during the run is kept, and so is this run's output.
TEST_F(PosixOutput, AFileThatAppearsOrChangesUnderTheNameIsNotReplaced) {
  PosixFiles files;
  const std::string fresh_name = (folder / "new.dat").string();
  auto fresh = files.open_output(fresh_name);
  auto replacing = files.open_output(out);
  fresh->write_line("output");
  replacing->write_line("output");
  std::ofstream(fresh_name, std::ios::binary) << "appeared";
  std::ofstream(out, std::ios::binary | std::ios::app) << "changed";
  for (OutputFile* output : {fresh.get(), replacing.get()}) {
    try {
      output->close();
      ADD_FAILURE() << "the output replaced a file it was not meant to";
    } catch (const FatalError& error) {
      EXPECT_NE(
          std::string(error.what()).find("appeared or changed during the run; this run's output is kept in "),
          std::string::npos)
          << error.what();
    }
  }
  fresh.reset();
  replacing.reset();
  EXPECT_EQ(contents(), old_bytes + "changed");
  // The next run that writes these names finds nothing to remove: what is kept aside
  // does not look like a temporary file.
  std::vector<std::string> reported;
  PosixFiles next([&](const std::string& line) { reported.push_back(line); });
  (void)next.open_output(out);
  (void)next.open_output(fresh_name);
  EXPECT_EQ(reported, std::vector<std::string>{});
  std::set<std::string> kept = names();
  EXPECT_EQ(kept.size(), 4u);  // the two names and the two outputs kept aside
  for (const std::string& name : kept) {
    if (name == "out.dat" || name == "new.dat") continue;
    EXPECT_NE(name.front(), '.') << name;
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "output\r\n") << name;
  }
}

// Settling a name removes the temporary files of that name that no live run holds,
// and says which; anything else that stands beside it stays.
TEST_F(PosixOutput, TemporaryFilesLeftByRunsThatDidNotFinishAreRemoved) {
  const auto make = [&](const std::string& name) { std::ofstream(folder / name) << "bytes"; };
  const std::vector<std::string> stale = {".out.dat.kelvanto-Ab12Cd", ".out.dat.kelvanto-000000"};
  const std::vector<std::string> kept = {".out.dat.kelvanto-Ab12C",  ".out.dat.kelvanto-Ab12Cde",
                                         ".out.dat.kelvanto-Ab-2Cd", "out.dat.kelvanto-Ab12Cd",
                                         ".new.dat.kelvanto-Ab12Cd", ".out.dat.kelvanto-Held01",
                                         ".out.dat.kelvanto-Link01", ".out.dat.kelvanto-Fold01"};
  for (const std::string& name : stale) make(name);
  for (const std::string& name : kept) make(name);
  fs::remove(folder / ".out.dat.kelvanto-Link01");
  fs::create_symlink(folder / stale[0], folder / ".out.dat.kelvanto-Link01");
  fs::remove(folder / ".out.dat.kelvanto-Fold01");
  fs::create_directory(folder / ".out.dat.kelvanto-Fold01");
  // A live run's file: its lock is held (here by another open of it).
  const int held = ::open((folder / ".out.dat.kelvanto-Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  std::vector<std::string> reported;
  PosixFiles files([&](const std::string& line) { reported.push_back(line); });
  auto output = files.open_output(out);
  std::set<std::string> expected_reports;
  for (const std::string& name : stale)
    expected_reports.insert("removed " + (folder / name).string() + ", left by a run that did not finish");
  EXPECT_EQ(std::set<std::string>(reported.begin(), reported.end()), expected_reports);
  EXPECT_EQ(reported.size(), stale.size());
  const std::set<std::string> left = names();
  for (const std::string& name : stale) EXPECT_EQ(left.count(name), 0u) << name;
  for (const std::string& name : kept) EXPECT_EQ(left.count(name), 1u) << name;
  EXPECT_EQ(left.size(), kept.size() + 2);  // out.dat and this run's own temporary file
  // This run's own file is held in its turn: a second run of the name leaves it.
  reported.clear();
  PosixFiles other([&](const std::string& line) { reported.push_back(line); });
  auto second = other.open_output(out);
  EXPECT_EQ(reported, std::vector<std::string>{});
  ::close(held);
  output->close();
  second.reset();
  EXPECT_EQ(contents(), "");
}

// The handler removes the temporary file and the program dies of the signal.
TEST_F(PosixOutput, ASignalRemovesTheTemporaryFile) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          const rlimit no_core{};
          ::setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave one
          install_signal_cleanup();
          PosixFiles files;
          auto output = files.open_output(out);
          for (int i = 0; i < 20000; ++i) output->write_line("partial");
          if (names().size() != 2) std::_Exit(3);  // no temporary file to remove
          ::raise(sig);
          std::_Exit(4);
        },
        ::testing::KilledBySignal(sig), "");
    EXPECT_EQ(names(), (std::set<std::string>{"out.dat"}));
    EXPECT_EQ(contents(), old_bytes);
  }
}

}  // namespace
}  // namespace kelvanto
