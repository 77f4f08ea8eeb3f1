#include "platform/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "base/run_errors.h"
#include "platform/background_sync.h"
#include "platform/buffered_files.h"
#include "platform/replacing_output.h"
#include "platform/signal_cleanup.h"
#include "platform/temporary_names.h"

namespace kelvanto {
namespace {

constexpr const char* NOT_REGULAR = "not a regular file";
constexpr const char* HOLDS_NUL = "the name holds a NUL character";
constexpr std::uint64_t WRITEBACK_STEP = 8u << 20;

std::string failure(const char* what, const std::string& name, int error) {
  return std::string(what) + " " + name + ": " + std::strerror(error);
}

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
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
  bool reads_from_any_thread() const override { return true; }
  std::uint64_t size_now() const override {
    struct stat status {};
    return ::fstat(fd_, &status) == 0 && status.st_size > 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  }

 private:
  int fd_;
  std::string name_;
};

// What stood under an output's name when the output was begun. The user agreed to
// lose that, and only that: a file that appears or changes under the name during the
// run is not replaced.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const Identity& other) const {
    if (exists != other.exists) return false;
    return !exists ||
           (device == other.device && inode == other.inode && size == other.size &&
            modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
  }
};

Identity identity_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The temporary file of an output: written through its descriptor, renamed over the
// output's target when complete, removed otherwise.
class TemporaryFileSink final : public TemporarySink {
 public:
  // fd is the temporary file's, open and locked, and lock_fd another descriptor of it
  // that keeps the lock after fd is closed; target is the file it is to replace, name
  // the output's name as the user gave it.
  TemporaryFileSink(int fd, int lock_fd, std::string temporary, std::string target, std::string name,
                    int cleanup_entry)
      : fd_(fd),
        lock_fd_(lock_fd),
        temporary_(std::move(temporary)),
        target_(std::move(target)),
        name_(std::move(name)),
        cleanup_entry_(cleanup_entry),
        found_(identity_of(target_)),
        sync_(fd) {}

  ~TemporaryFileSink() override {
    (void)sync_.finish();
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) {
      if (temporary_exists()) ::unlink(temporary_.c_str());
      forget_on_signal(cleanup_entry_);
    }
    // The lock goes last: until the file is gone, no other run takes it for a stale one.
    if (lock_fd_ >= 0) ::close(lock_fd_);
  }

  void write(const char* bytes, std::size_t size) override {
    while (size > 0) {
      ssize_t done = ::write(fd_, bytes, size);
      if (done < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      bytes += done;
      size -= static_cast<std::size_t>(done);
      written_ += static_cast<std::uint64_t>(done);
    }
    start_writeback();
  }

  bool writes_at_offsets() const override { return true; }

  void write_at(std::uint64_t offset, const char* bytes, std::size_t size) override {
    while (size > 0) {
      ssize_t done = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
      if (done < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      bytes += done;
      offset += static_cast<std::uint64_t>(done);
      size -= static_cast<std::size_t>(done);
      written_ += static_cast<std::uint64_t>(done);
    }
    start_writeback();
  }

  void continue_at(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail(errno);
  }

  void write_pieces(std::span<const std::string_view> pieces) override {
    // One system call for several pieces: a file system has a cost for every write.
    constexpr std::size_t MOST_PIECES = 64;
    while (!pieces.empty()) {
      iovec vectors[MOST_PIECES];
      const std::size_t count = std::min(pieces.size(), MOST_PIECES);
      for (std::size_t i = 0; i < count; ++i)
        vectors[i] = {const_cast<char*>(pieces[i].data()), pieces[i].size()};
      ssize_t done = ::writev(fd_, vectors, static_cast<int>(count));
      if (done < 0) {
        if (errno == EINTR) continue;
        fail(errno);
      }
      written_ += static_cast<std::uint64_t>(done);
      // What a short write left of the pieces is written piece by piece.
      std::size_t i = 0;
      for (; i < count && static_cast<std::size_t>(done) >= pieces[i].size(); ++i)
        done -= static_cast<ssize_t>(pieces[i].size());
      if (i < count) {
        const std::string_view rest = pieces[i].substr(static_cast<std::size_t>(done));
        write(rest.data(), rest.size());
        ++i;
      }
      pieces = pieces.subspan(i);
    }
    start_writeback();
  }

  // The file stays open until it is put in place or removed.
  void close() override {}

  void put_in_place() override {
    give_target_mode();
    // Only bytes that are on the disk may replace the old file.
    if (const int error = sync_.finish(); error != 0) fail(error);
    if (::fsync(fd_) != 0 && errno != EINVAL) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    {
      SignalsHeld held;  // renamed and forgotten as one step for a signal
      if (!temporary_exists()) lost();
      if (!(identity_of(target_) == found_)) keep_aside();
      if (const int error = rename_into_place(); error != 0) {
        if (error == EEXIST) keep_aside();
        if (!temporary_exists()) lost();
        left_in_place(error);
      }
      placed_ = true;
      forget_on_signal(cleanup_entry_);
    }
    // The rename itself is on the disk only once the folder is.
    const std::string folder_name = folder_of(target_);
    const int folder = ::open(folder_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    if (synced != 0 && error != EINVAL && error != EROFS)
      throw FatalError(name_ + " is written, but its folder " + folder_name +
                       " could not be put on the disk (" + std::strerror(error) +
                       "): the new file may not survive a power failure");
  }

 private:
  [[noreturn]] void fail(int error) { throw FatalError(failure("cannot write", name_, error)); }

  // The temporary file is still there under its name (its folder may have been removed,
  // or the file itself, by another program).
  bool temporary_exists() const {
    struct stat mine {};
    struct stat named {};
    return ::fstat(lock_fd_, &mine) == 0 && mine.st_nlink > 0 && ::lstat(temporary_.c_str(), &named) == 0 &&
           named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
  }

  [[noreturn]] void lost() {
    struct stat info {};
    const std::string folder = folder_of(target_);
    if (::stat(folder.c_str(), &info) != 0 && errno == ENOENT)
      throw FatalError("cannot write " + name_ + ": its folder " + folder + " was removed during the run");
    throw FatalError("cannot write " + name_ + ": this run's temporary file was removed during the run");
  }

  // The rename's error, 0 when the file is in place. EEXIST when a file took the name
  // that was free when the output was begun.
  int rename_into_place() {
#ifdef RENAME_NOREPLACE
    if (!found_.exists) {
      if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
      if (errno != EINVAL && errno != ENOSYS) return errno;
      // A file system without the flag: the check before the rename has to do.
    }
#endif
    return ::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
  }

  // This run's output is kept out of the way: under the temporary file's name without
  // its dot, a name no later run removes. False when it cannot be renamed (it then
  // stays under the temporary name).
  bool move_to_kept(std::string& kept) {
    const std::string leaf = temporary_.substr(temporary_.find_last_of('/') + 1);
    kept = path_beside(target_, leaf.substr(1));
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    if (::link(temporary_.c_str(), kept.c_str()) != 0) return false;
    ::unlink(temporary_.c_str());
    return true;
  }

  // Neither the file under the name nor this run's output is lost: the output stays
  // beside it, and the error says where.
  [[noreturn]] void keep_aside() {
    placed_ = true;  // not removed
    forget_on_signal(cleanup_entry_);
    std::string kept;
    const std::string problem =
        "cannot write " + name_ + ": a file of that name appeared or changed during the run; ";
    if (move_to_kept(kept)) throw FatalError(problem + "this run's output is kept in " + kept);
    throw FatalError(problem + "this run's output is left in " + temporary_ +
                     ", which the next run that writes " + name_ + " removes");
  }

  // The rename failed (a folder made read-only during the run): the complete output
  // stays under its temporary name, which the error names.
  [[noreturn]] void left_in_place(int error) {
    placed_ = true;  // not removed
    forget_on_signal(cleanup_entry_);
    throw FatalError("cannot write " + name_ + ": " + temporary_ + ", which holds this run's output, " +
                     "cannot be renamed to it (" + std::strerror(error) + "); the next run that writes " +
                     name_ + " removes it");
  }

  // The disk takes the bytes while the conversion goes on, so that the fsync at the
  // end waits only for the last of them. Errors show at the end.
  void start_writeback() {
    std::uint64_t from = writeback_from_.load(std::memory_order_relaxed);
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    if (written - from < WRITEBACK_STEP) return;
    // Of the threads that write their parts at once, one asks.
    if (writeback_from_.compare_exchange_strong(from, written, std::memory_order_relaxed)) sync_.request();
  }

  // A replaced file keeps its permission bits (and, where the system allows it, its
  // owner), but not setuid, setgid or sticky: the new file is data, whatever the old
  // one was. A new one gets what a newly created file gets.
  void give_target_mode() {
    struct stat old {};
    mode_t mode = 0666 & ~current_umask();
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      struct stat mine {};
      if (::fstat(fd_, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid))
        (void)!::fchown(fd_, old.st_uid, old.st_gid);  // only possible for the owner's group or root
      mode = old.st_mode & 0777;
    }
    if (::fchmod(fd_, mode) != 0) fail(errno);
  }

  int fd_;
  int lock_fd_;  // holds the lock until the file is renamed or removed
  std::string temporary_;
  std::string target_;
  std::string name_;
  int cleanup_entry_;
  Identity found_;
  bool placed_ = false;
  std::atomic<std::uint64_t> written_ = 0;
  std::atomic<std::uint64_t> writeback_from_ = 0;
  BackgroundSync sync_;
};

// The file an output name stands for: a symbolic link is followed to the file it
// points to (existing or not), so that the link stays and its file is replaced.
struct Target {
  std::string path;
  int error = 0;
};

Target output_target(const std::string& name) {
  Target target{name, 0};
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(target.path.c_str(), &info) != 0) {
      if (errno != ENOENT) target.error = errno;
      return target;
    }
    if (!S_ISLNK(info.st_mode)) return target;
    char link[PATH_MAX];
    const ssize_t length = ::readlink(target.path.c_str(), link, sizeof link - 1);
    if (length < 0) {
      target.error = errno;
      return target;
    }
    const std::string pointed(link, static_cast<std::size_t>(length));
    target.path = pointed.starts_with('/') ? pointed : folder_of(target.path) + "/" + pointed;
  }
  target.error = ELOOP;
  return target;
}

OutputPlace unusable(std::string reason) { return {OutputPlace::Kind::unusable, std::move(reason)}; }

// The folder of a target must take a new file.
std::string folder_problem(const std::string& target) {
  const std::string folder = folder_of(target);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return std::strerror(errno);
  return {};
}

// Which of the program's own standard streams the file is, if either: the transcript
// or the error lines would be written into the output, and the output over them.
const char* standard_stream(const struct stat& file) {
  for (const auto& [fd, what] : {std::pair{STDOUT_FILENO, "the program's standard output"},
                                 std::pair{STDERR_FILENO, "the program's standard error"}}) {
    struct stat stream {};
    if (::fstat(fd, &stream) == 0 && stream.st_dev == file.st_dev && stream.st_ino == file.st_ino)
      return what;
  }
  return nullptr;
}

// Replacing a file in a folder with the sticky bit (such as /tmp) is refused unless the
// file or the folder is the user's (or the user is root); the rename at the end would
// fail with this error.
int sticky_refusal(const std::string& target, const struct stat& file) {
  struct stat folder {};
  if (::stat(folder_of(target).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return 0;
  const uid_t user = ::geteuid();
  if (user == 0 || file.st_uid == user || folder.st_uid == user) return 0;
  return EPERM;
}

OutputPlace place_of(const std::string& name, const Target& target) {
  if (name.find('\0') != std::string::npos) return unusable(HOLDS_NUL);
  // The name as the system follows it (/dev/stdout, /proc/self/fd/1) and the file it
  // stands for.
  struct stat info {};
  if (::stat(name.c_str(), &info) == 0)
    if (const char* stream = standard_stream(info)) return unusable(stream);
  if (target.error != 0) return unusable(std::strerror(target.error));
  if (::stat(target.path.c_str(), &info) == 0) {
    if (const char* stream = standard_stream(info)) return unusable(stream);
    if (S_ISDIR(info.st_mode)) return unusable(std::strerror(EISDIR));
    if (!S_ISREG(info.st_mode)) return unusable(NOT_REGULAR);
    // A file that may not be written is not replaced either.
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0)
      return unusable(std::strerror(errno));
    if (std::string problem = folder_problem(target.path); !problem.empty()) return unusable(problem);
    if (const int refused = sticky_refusal(target.path, info); refused != 0)
      return unusable(std::strerror(refused));
    return {OutputPlace::Kind::existing, {}};
  }
  if (errno != ENOENT) return unusable(std::strerror(errno));
  if (std::string problem = folder_problem(target.path); !problem.empty()) return unusable(problem);
  return {OutputPlace::Kind::absent, {}};
}

}  // namespace

DocumentOpening PosixFiles::try_open_document(const std::string& name) {
  DocumentOpening opening;
  if (name.find('\0') != std::string::npos) {
    opening.reason = HOLDS_NUL;
    return opening;
  }
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(name.c_str(), &link) != 0) {
      opening.not_found = true;  // nothing of that name, not even a link
    } else {
      opening.reason = std::strerror(error);
    }
    return opening;
  }
  // A FIFO or a device is never opened: opening one may wait or act on the device.
  if (S_ISDIR(info.st_mode)) opening.reason = std::strerror(EISDIR);
  if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode)) opening.reason = NOT_REGULAR;
  if (!opening.reason.empty()) return opening;
  // Non-blocking, in case the name became a FIFO since it was looked at.
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    opening.reason = std::strerror(errno);
    return opening;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    opening.reason = S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : NOT_REGULAR;
    ::close(fd);
    return opening;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  have_document_ = true;
  document_device_ = info.st_dev;
  document_inode_ = info.st_ino;
  opening.document = std::make_unique<BufferedDocument>(std::make_unique<DescriptorSource>(fd, name));
  return opening;
}

OutputPlace PosixFiles::look_at_output(const std::string& name) {
  return place_of(name, output_target(name));
}

OutputOpening PosixFiles::try_open_output(const std::string& name) {
  OutputOpening opening;
  const Target target = output_target(name);
  const OutputPlace place = place_of(name, target);
  if (place.kind == OutputPlace::Kind::unusable) {
    opening.reason = place.reason;
    return opening;
  }
  // The name is settled: what runs that did not finish left beside it goes now.
  for (const std::string& removed : remove_stale_temporaries(target.path))
    if (report_) report_("removed " + removed + ", left by a run that did not finish");
  SignalsHeld held;  // no signal between the file's creation and its registration
  LockedTemporary temporary = create_locked_temporary(target.path);
  if (temporary.fd < 0) {
    opening.reason = std::strerror(temporary.error);
    return opening;
  }
  const int lock_fd = ::fcntl(temporary.fd, F_DUPFD_CLOEXEC, 0);
  const int entry = lock_fd < 0 ? -1 : remove_on_signal(temporary.path);
  if (entry < 0) {
    opening.reason = std::strerror(lock_fd < 0 ? errno : ENAMETOOLONG);
    ::unlink(temporary.path.c_str());
    ::close(temporary.fd);
    if (lock_fd >= 0) ::close(lock_fd);
    return opening;
  }
  opening.output = std::make_unique<ReplacingOutput>(
      std::make_unique<TemporaryFileSink>(temporary.fd, lock_fd, temporary.path, target.path, name, entry));
  return opening;
}

bool PosixFiles::is_open_document(const std::string& name) {
  struct stat info {};
  if (!have_document_ || name.find('\0') != std::string::npos || ::stat(name.c_str(), &info) != 0)
    return false;
  return info.st_dev == document_device_ && info.st_ino == document_inode_;
}

std::string PosixFiles::absolute_name(const std::string& name) {
  if (name.starts_with('/')) return name;
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr)
    throw FatalError(std::string("cannot find the current folder: ") + std::strerror(errno));
  folder.resize(std::strlen(folder.c_str()));
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace kelvanto
