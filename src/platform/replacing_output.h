#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/buffered_files.h"

namespace kelvanto {

// Where the bytes of an output go until it is complete: a temporary file beside the
// output's name. Destroyed before put_in_place, it removes what it holds.
struct TemporarySink : ByteSink {
  // Gives the file its name, replacing a file of that name; called once, after
  // every byte is written.
  virtual void put_in_place() = 0;
};

// An output file that replaces its name only when close() is called: lines are
// buffered into the temporary sink, and close() writes out the rest and puts the file
// in place. An output that ends any other way (a stop, a fatal error, a signal) leaves
// the name untouched.
class ReplacingOutput final : public OutputFile {
 public:
  ReplacingOutput(std::unique_ptr<TemporarySink> sink, std::size_t buffer_size = 1 << 16);
  void write_line(std::string_view line) override;
  void write_lines(std::string_view lines) override;
  void write_line_groups(std::span<const std::string_view> groups) override;
  void write_bytes(std::string_view bytes) override;
  bool begin_placed_lines() override { return buffered_.begin_placed_lines(); }
  void place_lines(std::uint64_t offset, std::string_view lines) override {
    buffered_.place_lines(offset, lines);
  }
  void end_placed_lines(std::uint64_t size) override { buffered_.end_placed_lines(size); }
  void close() override;

 private:
  TemporarySink& sink_;      // owned by buffered_
  BufferedOutput buffered_;  // destroyed first: its sink goes with it
  bool attempted_ = false;
  bool placed_ = false;
};

}  // namespace kelvanto
