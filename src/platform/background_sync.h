#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace kelvanto {

// Puts a file's written bytes on the disk while the program goes on writing it, so
// that the fsync before the file is put in place has little left to wait for. A
// storage device may take written bytes quickly and make them durable only when
// flushed; the flush costs time in proportion to what it holds, so it is done on a
// thread of its own as the file grows. The descriptor stays the caller's: it must stay
// open until finish() has returned (or the object is gone).
class BackgroundSync {
 public:
  explicit BackgroundSync(int fd) : fd_(fd) {}
  ~BackgroundSync() { finish(); }
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;

  // Asks for the bytes written so far to be made durable; returns at once. Requests
  // made while a flush runs are served by one more flush; they may come from several
  // threads at once. Where no thread can be
  // started, nothing is done early: the final fsync does it all.
  void request();
  // Waits for the flushes asked for and stops the thread. Returns the first error a flush
  // reported (an errno value), or 0: the system reports a write error only once per
  // open file, so the caller's own fsync after this may not see it again.
  int finish();

 private:
  void serve();

  int fd_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  std::uint64_t requested_ = 0;
  std::uint64_t served_ = 0;
  bool stopping_ = false;
  bool refused_ = false;
  int error_ = 0;
  std::thread thread_;
};

}  // namespace kelvanto
