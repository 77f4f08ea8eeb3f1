#include "platform/background_sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kelvanto {
namespace {

TEST(BackgroundSync, FlushesAFileAsItGrows) {
  char name[] = "/tmp/kelvanto-sync-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  {
    BackgroundSync sync(fd);
    const std::string bytes(1 << 16, 'x');
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      sync.request();
    }
    EXPECT_EQ(sync.finish(), 0);
    EXPECT_EQ(sync.finish(), 0);  // finishing twice is harmless
  }
  ::close(fd);
  ::unlink(name);
}

// Threads that write their own parts of a file ask at once, the first of them too: one
// thread serves them all.
TEST(BackgroundSync, RequestsFromSeveralThreadsAtOnce) {
  char name[] = "/tmp/kelvanto-sync-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  for (int round = 0; round < 50; ++round) {
    BackgroundSync sync(fd);
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&] {
        while (!go) std::this_thread::yield();
        for (int i = 0; i < 20; ++i) sync.request();
      });
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(sync.finish(), 0);
  }
  ::close(fd);
  ::unlink(name);
}

// An error of a flush made on the thread reaches the caller: the system reports it only
// once, so the caller's own fsync might not see it.
TEST(BackgroundSync, AFailedFlushIsReported) {
  BackgroundSync sync(-1);
  sync.request();
  EXPECT_EQ(sync.finish(), EBADF);
}

TEST(BackgroundSync, NothingAskedNothingDone) {
  BackgroundSync sync(-1);
  EXPECT_EQ(sync.finish(), 0);
}

}  // namespace
}  // namespace kelvanto
