#include "testing/memory_files.h"

#include <cstring>

#include "base/run_errors.h"
#include "platform/buffered_files.h"

namespace kelvanto {
namespace {

class StringSource final : public ByteSource {
 public:
  explicit StringSource(const std::string& data) : data_(data) {}
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    if (offset >= data_.size()) return 0;
    std::size_t count = std::min<std::size_t>(size, data_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, data_.data() + offset, count);
    return count;
  }

 private:
  const std::string& data_;
};

class StringSink final : public ByteSink {
 public:
  StringSink(std::string& data, std::size_t limit) : data_(data), limit_(limit) {}
  void write(const char* bytes, std::size_t size) override {
    if (data_.size() + size > limit_) throw FatalError("cannot write output: No space left on device");
    data_.append(bytes, size);
  }
  void close() override {}

 private:
  std::string& data_;
  std::size_t limit_;
};

}  // namespace

bool MemoryFiles::exists(const std::string& name) {
  return files.count(name) > 0 || devices.count(name) > 0 || opened_.count(name) > 0;
}

std::unique_ptr<DocumentFile> MemoryFiles::open_document(const std::string& name) {
  auto found = files.find(name);
  if (found == files.end()) throw FatalError("cannot open " + name + ": No such file or directory");
  opened_.insert(name);
  document_name_ = name;
  // Small buffers exercise the refills and the step back across them.
  return std::make_unique<BufferedDocument>(std::make_unique<StringSource>(found->second), 64);
}

std::unique_ptr<OutputFile> MemoryFiles::open_output(const std::string& name) {
  if (devices.count(name) > 0) throw FatalError("cannot open " + name + ": Permission denied");
  std::string& data = files[name];
  data.clear();
  opened_.insert(name);
  return std::make_unique<BufferedOutput>(std::make_unique<StringSink>(data, output_limit), 64);
}

bool MemoryFiles::is_open_document(const std::string& name) {
  return !document_name_.empty() && name == document_name_;
}

}  // namespace kelvanto
