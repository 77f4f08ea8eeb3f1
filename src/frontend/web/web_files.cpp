#include "frontend/web/web_files.h"

#include <algorithm>
#include <cstdint>

#include "base/run_errors.h"
#include "frontend/web/page_bridge.h"
#include "platform/buffered_files.h"
#include "platform/replacing_output.h"

namespace kelvanto {
namespace {

constexpr int HELD_FILE = 1;
constexpr int HELD_FOLDER = 2;
constexpr const char* IS_A_FOLDER = "Is a directory";
// The page answers a read of at most this many bytes from the slice it holds.
constexpr std::size_t largest_read = 1 << 16;

std::string page_error() {
  std::string text(512, '\0');
  page_error_text(text.data(), static_cast<int>(text.size()));
  text.resize(text.find('\0'));
  return text;
}

std::string failure(const char* what, const std::string& name) {
  return std::string(what) + " " + name + ": " + page_error();
}

// The document's bytes, from the slice of its file that the page holds in memory; a
// read outside it waits while the page brings in the slice that holds it.
class SliceSource final : public ByteSource {
 public:
  explicit SliceSource(std::string name) : name_(std::move(name)) {}
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const int wanted = static_cast<int>(std::min(size - done, largest_read));
      const double at = static_cast<double>(offset + done);
      int got = page_read_held_slice(at, buffer + done, wanted);
      if (got == PAGE_SLICE_NOT_HELD) {
        if (page_fetch_slice(at) < 0) throw FatalError(failure("cannot read", name_));
        got = page_read_held_slice(at, buffer + done, wanted);
      }
      if (got < 0) throw FatalError(failure("cannot read", name_));
      done += static_cast<std::size_t>(got);
      if (got < wanted) break;  // the end of the document
    }
    return done;
  }

 private:
  std::string name_;
};

// The output's bytes on their way to the page: to the picked file's writable stream
// (which the browser keeps apart from the file until it is closed) or to the parts of
// the download. Only put_in_place lets them land; destroyed before it, the output is
// abandoned.
class PageSink final : public TemporarySink {
 public:
  PageSink(std::string name, int output) : name_(std::move(name)), output_(output) {}
  ~PageSink() override {
    if (!placed_) page_abandon_output(output_);
  }
  void write(const char* bytes, std::size_t size) override {
    while (size > 0) {
      const int part = static_cast<int>(std::min<std::size_t>(size, 1u << 30));
      int result = page_write_output(output_, bytes, part);
      if (result == PAGE_DRAIN) result = page_drain_output(output_);
      if (result != 0) throw FatalError(failure("cannot write", name_));
      bytes += part;
      size -= static_cast<std::size_t>(part);
    }
  }
  void close() override {}
  void put_in_place() override {
    placed_ = true;  // the page has taken it over, landed or not
    if (page_close_output(output_) != 0) throw FatalError(failure("cannot write", name_));
  }

 private:
  std::string name_;
  int output_;
  bool placed_ = false;
};

}  // namespace

DocumentOpening WebFiles::try_open_document(const std::string& name) {
  DocumentOpening opening;
  const int kind = page_held_kind(name.c_str());
  if (kind == 0) {
    opening.not_found = true;
    return opening;
  }
  if (kind == HELD_FOLDER) {
    opening.reason = IS_A_FOLDER;
    return opening;
  }
  if (page_open_document(name.c_str()) < 0) {
    opening.reason = page_error();
    return opening;
  }
  have_document_ = true;
  document_name_ = name;
  opening.document = std::make_unique<BufferedDocument>(std::make_unique<SliceSource>(name));
  return opening;
}

// A held file of the name stands for a file the output would replace: the page writes
// no file of its own, but the question about replacing it is the program's.
OutputPlace WebFiles::look_at_output(const std::string& name) {
  const int kind = page_held_kind(name.c_str());
  if (kind == HELD_FOLDER) return {OutputPlace::Kind::unusable, IS_A_FOLDER};
  if (kind == HELD_FILE) return {OutputPlace::Kind::existing, {}};
  return {OutputPlace::Kind::absent, {}};
}

OutputOpening WebFiles::try_open_output(const std::string& name) {
  OutputOpening opening;
  const OutputPlace place = look_at_output(name);
  if (place.kind == OutputPlace::Kind::unusable) {
    opening.reason = place.reason;
    return opening;
  }
  const int output = page_open_output(name.c_str());
  if (output < 0) {
    opening.reason = page_error();
    return opening;
  }
  // Large writes: each is a call into the page and, for a picked file, a write of its own.
  opening.output = std::make_unique<ReplacingOutput>(std::make_unique<PageSink>(name, output), 1 << 20);
  return opening;
}

bool WebFiles::is_open_document(const std::string& name) { return have_document_ && name == document_name_; }

}  // namespace kelvanto
