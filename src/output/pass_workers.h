#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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

// Work cut into items that threads take from one shared counter, each thread the next
// item no thread has taken: no thread hands out work or gathers it. What an item finds
// goes where its number says, and is put together once every thread has ended.
class SharedItems {
 public:
  explicit SharedItems(std::size_t items) : items_(items) {}
  std::size_t items() const { return items_; }
  // The next item, or items() when none is left or the work stopped.
  std::size_t take() {
    if (stopping_) return items_;
    const std::size_t item = next_++;
    return item < items_ ? item : items_;
  }
  // Ends the work: no item is taken after it.
  void stop() { stopping_ = true; }
  bool stopping() const { return stopping_; }
  // Lines dealt with on any thread, for the calling thread to tell.
  void add_lines(std::int64_t lines) {
    lines_ += lines;
    moved_.notify_one();
  }

  // Runs do_item(worker, item) for every item on up to `workers` threads, the calling
  // thread being worker 0, and calls lines_done(lines) on the calling thread with the
  // lines added since it last did (between its own items, then as the others add
  // them). The first failure stops the work and is thrown here once every thread has
  // ended. A thread the system refuses is no failure: the others take its items.
  template <typename DoItem, typename LinesDone>
  void run(std::size_t workers, DoItem do_item, const LinesDone& lines_done) {
    std::vector<std::thread> threads;
    std::int64_t told = 0;
    const auto tell = [&] {
      const std::int64_t done = lines_;
      if (done > told) lines_done(done - told);
      told = done;
    };
    const auto serve = [this, &do_item](std::size_t worker, const auto& after_item) {
      try {
        for (std::size_t item = take(); item < items_; item = take()) {
          do_item(worker, item);
          after_item();
        }
      } catch (...) {
        fail(std::current_exception());
      }
    };
    struct Joined {
      SharedItems& items;
      std::vector<std::thread>& threads;
      ~Joined() {
        items.stop();
        for (std::thread& thread : threads) thread.join();
      }
    } joined{*this, threads};
    try {
      for (std::size_t worker = 1; worker < workers; ++worker) {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          ++working_;
        }
        threads.emplace_back([this, serve, worker] {
          serve(worker, [] {});
          std::lock_guard<std::mutex> lock(mutex_);
          --working_;
          moved_.notify_one();
        });
      }
    } catch (const std::system_error&) {
      std::lock_guard<std::mutex> lock(mutex_);
      --working_;
    }
    serve(0, tell);
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (working_ == 0) break;
      moved_.wait(lock);
      lock.unlock();
      tell();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (error_) std::rethrow_exception(error_);
    }
    tell();
  }

 private:
  void fail(std::exception_ptr failure) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error_) error_ = failure;
    stopping_ = true;
  }

  const std::size_t items_;
  std::atomic<std::size_t> next_ = 0;
  std::atomic<std::int64_t> lines_ = 0;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::condition_variable moved_;
  int working_ = 0;
  std::exception_ptr error_;
};

}  // namespace kelvanto
