#include "platform/posix_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/run_errors.h"
#include "platform/buffered_files.h"

namespace kelvanto {
namespace {

std::string failure(const char* what, const std::string& name, int error) {
  return std::string(what) + " " + name + ": " + std::strerror(error);
}

class DescriptorSource final : public ByteSource {
 public:
  DescriptorSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DescriptorSource() override { ::close(fd_); }
  std::size_t read_at(std::uint64_t offset, char* buffer, std::size_t size) override {
    for (;;) {
      ssize_t got = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) throw FatalError(failure("cannot read", name_, errno));
    }
  }

 private:
  int fd_;
  std::string name_;
};

class DescriptorSink final : public ByteSink {
 public:
  DescriptorSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DescriptorSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(const char* bytes, std::size_t size) override {
    while (size > 0) {
      ssize_t done = ::write(fd_, bytes, size);
      if (done < 0) {
        if (errno == EINTR) continue;
        throw FatalError(failure("cannot write", name_, errno));
      }
      bytes += done;
      size -= static_cast<std::size_t>(done);
    }
  }
  void close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && ::close(fd) != 0) throw FatalError(failure("cannot write", name_, errno));
  }

 private:
  int fd_;
  std::string name_;
};

}  // namespace

bool PosixFiles::exists(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 || opened_.count(name) > 0;
}

std::unique_ptr<DocumentFile> PosixFiles::open_document(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FatalError(failure("cannot open", name, errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw FatalError(failure("cannot read", name, error));
  }
  have_document_ = true;
  document_device_ = info.st_dev;
  document_inode_ = info.st_ino;
  opened_.insert(name);
  return std::make_unique<BufferedDocument>(std::make_unique<DescriptorSource>(fd, name));
}

std::unique_ptr<OutputFile> PosixFiles::open_output(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw FatalError(failure("cannot open", name, errno));
  opened_.insert(name);
  return std::make_unique<BufferedOutput>(std::make_unique<DescriptorSink>(fd, name));
}

bool PosixFiles::is_open_document(const std::string& name) {
  struct stat info {};
  if (!have_document_ || ::stat(name.c_str(), &info) != 0) return false;
  return info.st_dev == document_device_ && info.st_ino == document_inode_;
}

}  // namespace kelvanto
