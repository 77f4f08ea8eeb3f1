#include "platform/background_sync.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace kelvanto {

void BackgroundSync::request() {
  // Under the lock, so that threads that ask at once start one thread.
  std::lock_guard<std::mutex> lock(mutex_);
  if (refused_ || stopping_) return;
  ++requested_;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { serve(); });
    } catch (const std::system_error&) {
      refused_ = true;
      return;
    }
  }
  wanted_.notify_one();
}

int BackgroundSync::finish() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_one();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void BackgroundSync::serve() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [this] { return stopping_ || served_ != requested_; });
    // A flush asked for is made even when the file is finished meanwhile: its error, if
    // any, is then known for certain.
    if (served_ == requested_) return;
    served_ = requested_;
    lock.unlock();
    const int result = ::fdatasync(fd_);
    const int error = result == 0 ? 0 : errno;
    lock.lock();
    // A file system that cannot flush (EINVAL) gives the same answer to the final fsync.
    if (error != 0 && error != EINVAL && error_ == 0) error_ = error;
  }
}

}  // namespace kelvanto
