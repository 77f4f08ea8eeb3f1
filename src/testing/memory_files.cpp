/*
 * Stands in for a file system in tests, with a map of names to contents in place of a disk.
 * Opening a document puts a buffered reader over a string in that map. Opening an output puts a
 * buffered writer over a sink that fills a temporary entry of the same map, which then takes the
 * final name or is erased with the sink. Reader and sink refer into the MemoryFiles object, so it
 * must outlive them. The failures come from fields that a test sets.
 */
#include "testing/memory_files.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "base/run_errors.h"
#include "platform/buffered_files.h"
#include "platform/replacing_output.h"

namespace kelvanto {
namespace {

constexpr const char* NOT_REGULAR = "not a regular file";

class StringSource final : public ByteSource {
 public:
  // Keeps references to data and fails, not copies: the map entry must stay while the source is
  // read, and a fault set after the opening still takes effect.
  StringSource(const std::string& data, std::string name,
               const std::function<bool(const std::string&, std::uint64_t)>& fails)
      : data_(data), name_(std::move(name)), fails_(fails) {}
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (fails_ && fails_(name_, offset)) throw FatalError("cannot read " + name_ + ": Input/output error");
    // Checked before the subtraction below, which is unsigned and would wrap for an offset past
    // the end. With 100 bytes, a read of 64 at offset 64 gives 36, and one at offset 100 gives 0.
    if (offset >= data_.size()) return 0;
    std::size_t count = std::min<std::size_t>(size, data_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data_.data() + offset, count);
    return count;
  }
  // A test's fault may count reads: it is asked from one thread only.
  bool reads_from_any_thread() const override { return !fails_; }
  std::uint64_t size_now() const override { return data_.size(); }

 private:
  const std::string& data_;
  std::string name_;
  const std::function<bool(const std::string&, std::uint64_t)>& fails_;
};

// Bytes of its own, read at any offset.
class OwnedBytes final : public ByteSource {
 public:
  // Takes the text over, so that the source depends on no map entry and no string of the caller.
  explicit OwnedBytes(std::string data) : data_(std::move(data)) {}
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= data_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(size, data_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data_.data() + offset, count);
    return count;
  }
  bool reads_from_any_thread() const override { return true; }
  std::uint64_t size_now() const override { return data_.size(); }

 private:
  std::string data_;
};

// The temporary entry of an output: renamed to the output's name when complete,
// erased otherwise.
class TemporaryEntrySink final : public TemporarySink {
 public:
  TemporaryEntrySink(std::map<std::string, std::string>& files, std::string temporary, std::string name,
                     std::size_t limit)
      : files_(files), temporary_(std::move(temporary)), name_(std::move(name)), limit_(limit) {
    // The entry exists from here on, even when nothing is ever written, so an empty output can be
    // put in place too.
    files_[temporary_].clear();
  }
  ~TemporaryEntrySink() override {
    if (!placed_) files_.erase(temporary_);
  }
  void write(const char* bytes, std::size_t size) override {
    // The position moves only after write_at returns, so a write that throws leaves it unchanged.
    // It is changed outside the lock: write and continue_at are for one thread, write_at for
    // several.
    write_at(position_, bytes, size);
    position_ += size;
  }
  // As a file: bytes at any offset, the gap before them filled with zero bytes, from
  // several threads at once.
  bool writes_at_offsets() const override { return true; }
  void write_at(std::uint64_t offset, const char* bytes, std::size_t size) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string& data = files_[temporary_];
    const std::size_t end = static_cast<std::size_t>(offset) + size;
    // The limit applies to the length the entry would have, not to the sum of the writes, so bytes
    // written over others are not counted twice. With a limit of 10, two bytes at offset 8 fit and
    // three throw, before the entry is changed.
    if (std::max(data.size(), end) > limit_)
      throw FatalError("cannot write " + name_ + ": No space left on device");
    // Grows only, so a write inside the entry keeps what follows it. Two bytes at offset 5 of a
    // 3-byte entry make it 7 long, with zeros at 3 and 4.
    if (data.size() < end) data.resize(end, '\0');
    std::copy(bytes, bytes + size, data.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  void continue_at(std::uint64_t offset) override { position_ = offset; }
  void close() override {}
  void put_in_place() override {
    // Until this step an earlier file of that name keeps its contents; here they are replaced as a
    // whole.
    files_[name_] = std::move(files_[temporary_]);
    files_.erase(temporary_);
    placed_ = true;
  }

 private:
  std::map<std::string, std::string>& files_;
  std::string temporary_;
  std::string name_;
  std::size_t limit_;
  std::uint64_t position_ = 0;  // where write goes on
  std::mutex mutex_;
  bool placed_ = false;
};

}  // namespace

DocumentOpening MemoryFiles::try_open_document(const std::string& name) {
  DocumentOpening opening;
  // A refusal comes before the other cases, so a name that is also in files still fails with the
  // reason given.
  if (auto found = refused.find(name); found != refused.end()) {
    opening.reason = found->second;
  } else if (directories.count(name) > 0) {
    opening.reason = "Is a directory";
  } else if (devices.count(name) > 0) {
    opening.reason = NOT_REGULAR;
  } else if (auto file = files.find(name); file == files.end()) {
    opening.not_found = true;
  } else {
    // Set only by an opening that succeeds, so a failed one leaves the earlier document as the one
    // is_open_document knows.
    document_name_ = name;
    // Small buffers exercise the refills and the step back across them.
    opening.document = std::make_unique<BufferedDocument>(
        std::make_unique<StringSource>(file->second, name, read_fails), 64);
  }
  return opening;
}

OutputPlace MemoryFiles::look_at_output(const std::string& name) {
  // The same order of checks as in try_open_document, so a name gets the same reason for reading
  // and for writing.
  if (auto found = refused.find(name); found != refused.end())
    return {OutputPlace::Kind::unusable, found->second};
  if (directories.count(name) > 0) return {OutputPlace::Kind::unusable, "Is a directory"};
  if (devices.count(name) > 0) return {OutputPlace::Kind::unusable, NOT_REGULAR};
  if (files.count(name) > 0) return {OutputPlace::Kind::existing, {}};
  return {OutputPlace::Kind::absent, {}};
}

OutputOpening MemoryFiles::try_open_output(const std::string& name) {
  OutputOpening opening;
  const OutputPlace place = look_at_output(name);
  if (place.kind == OutputPlace::Kind::unusable) {
    opening.reason = place.reason;
    return opening;
  }
  // The count goes up with each output, so two outputs of one name never share an entry. The first
  // for out.dat is out.dat.kelvanto-1.
  std::string temporary = name + TEMPORARY_MARK + std::to_string(++temporaries_made_);
  opening.output = std::make_unique<ReplacingOutput>(
      std::make_unique<TemporaryEntrySink>(files, std::move(temporary), name, output_limit), 64);
  return opening;
}

bool MemoryFiles::is_open_document(const std::string& name) {
  return !document_name_.empty() && name == document_name_;
}

std::unique_ptr<BufferedDocument> document_over(std::string text, std::size_t buffer_size) {
  return std::make_unique<BufferedDocument>(std::make_unique<OwnedBytes>(std::move(text)), buffer_size);
}

}  // namespace kelvanto
