#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "output/pass_block.h"
#include "platform/file_services.h"

namespace kelvanto {

// Threads that run work(slot) for the slots handed to them.
class Workers {
 public:
  // The threads start when a second block waits: a document of one block is read on
  // the calling thread alone, without the cost of starting threads.
  Workers(int threads, std::size_t slots, std::function<void(std::size_t)> work)
      : threads_wanted_(threads), work_(std::move(work)), done_(slots, 1), errors_(slots) {}
  // Work in hand is finished (its blocks are in use until then); work not begun is
  // dropped.
  ~Workers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      queue_.clear();
    }
    ready_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  void submit(std::size_t slot) {
    bool start = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[slot] = 0;
      queue_.push_back(slot);
      start = threads_.empty() && queue_.size() >= 2;
    }
    // A thread the system refuses is no failure: the calling thread takes the work that
    // waits for it.
    try {
      if (start)
        for (int t = 0; t < threads_wanted_; ++t) threads_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
    }
    ready_.notify_one();
  }
  // Waits for slot's work; while it is not done, the waiting thread takes work that no
  // thread has begun rather than sleep.
  void wait(std::size_t slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (done_[slot] == 0) {
      if (queue_.empty()) {
        finished_.wait(lock);
        continue;
      }
      const std::size_t other = queue_.front();
      queue_.pop_front();
      lock.unlock();
      run(other);
      lock.lock();
    }
    if (errors_[slot]) std::rethrow_exception(std::exchange(errors_[slot], nullptr));
  }

 private:
  void serve() {
    for (;;) {
      std::size_t slot;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        slot = queue_.front();
        queue_.pop_front();
      }
      run(slot);
    }
  }

  void run(std::size_t slot) {
    std::exception_ptr error;
    try {
      work_(slot);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[slot] = 1;
      errors_[slot] = error;
    }
    finished_.notify_one();
  }

  int threads_wanted_;
  std::function<void(std::size_t)> work_;
  std::mutex mutex_;
  std::condition_variable ready_, finished_;
  std::deque<std::size_t> queue_;
  std::vector<char> done_;
  std::vector<std::exception_ptr> errors_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Reads the document block after block; scan(block) runs on a worker (or here, with one
// job), take(block) here in document order, and long_line() here for a line that does
// not fit a block. take and long_line return true when the pass needs nothing more.
// prepare(block) makes a block's buffers here before it is first read into.
template <typename Prepare, typename Scan, typename Take, typename LongLine>
void run_blocks(DocumentFile& document, std::vector<Block>& blocks, std::size_t capacity, int jobs,
                Prepare prepare, Scan scan, Take take, LongLine long_line) {
  const auto read = [&](Block& block, bool& too_long) {
    if (block.text.empty()) prepare(block);
    block.size = document.read_lines(block.text.data(), capacity, too_long);
    return block.size > 0;
  };
  if (jobs <= 1 || blocks.size() < 2) {
    Block& block = blocks[0];
    for (;;) {
      bool too_long = false;
      if (!read(block, too_long)) {
        if (!too_long || long_line()) return;
        continue;
      }
      scan(block);
      if (take(block)) return;
    }
  }
  // Each thread reads its own block: the calling thread only finds where the blocks
  // stand, so that the reading is shared out too.
  const int threads = std::min(jobs, static_cast<int>(blocks.size()) - 1);
  Workers workers(threads, blocks.size(), [&](std::size_t slot) {
    Block& block = blocks[slot];
    if (block.extent.unread > 0) block.size = document.read_extent(block.extent, block.text.data());
    scan(block);
  });
  const auto plan = [&](Block& block, bool& too_long) {
    if (block.text.empty()) prepare(block);
    block.extent = document.plan_lines(block.text.data(), capacity, too_long);
    block.size = block.extent.size;
    return block.size > 0;
  };
  std::size_t issued = 0, taken = 0;
  bool reading = true, long_line_next = false;
  for (;;) {
    while (reading && issued - taken < blocks.size()) {
      const std::size_t slot = issued % blocks.size();
      bool too_long = false;
      if (!plan(blocks[slot], too_long)) {
        reading = false;
        long_line_next = too_long;
        break;
      }
      workers.submit(slot);
      ++issued;
    }
    if (taken == issued) {
      // Every block before the long line is taken: it is read here, in its turn.
      if (!long_line_next || long_line()) return;
      long_line_next = false;
      reading = true;
      continue;
    }
    const std::size_t slot = taken % blocks.size();
    workers.wait(slot);
    if (take(blocks[slot])) return;
    ++taken;
  }
}

}  // namespace kelvanto
