#include "platform/temporary_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace kelvanto {
namespace {

constexpr std::string_view MARK = ".kelvanto-";
constexpr std::size_t RANDOM_PART = 6;  // what mkostemp puts in place of XXXXXX
constexpr std::size_t KEPT_OF_NAME = 200;

std::string base_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The leaf of target's temporary files up to their random part.
std::string temporary_prefix(const std::string& target) {
  return "." + base_of(target).substr(0, KEPT_OF_NAME) + std::string(MARK);
}

bool is_random_part(std::string_view text) {
  if (text.size() != RANDOM_PART) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the file leaf of folder when it is a regular file that no run holds.
bool remove_if_unheld(int folder, const char* leaf) {
  struct stat named {};
  if (::fstatat(folder, leaf, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return false;
  const int fd = ::openat(folder, leaf, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && same_file(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    // Locked: no live run holds it, and none can take it while the lock is here. The
    // name must still be this file.
    struct stat again {};
    if (::fstatat(folder, leaf, &again, AT_SYMLINK_NOFOLLOW) == 0 && same_file(again, opened))
      removed = ::unlinkat(folder, leaf, 0) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string path_beside(const std::string& target, const std::string& leaf) {
  const auto slash = target.find_last_of('/');
  if (slash == std::string::npos) return leaf;
  return target.substr(0, slash + 1) + leaf;
}

LockedTemporary create_locked_temporary(const std::string& target) {
  LockedTemporary made;
  // A run that removes stale files may take the lock of a file just created before its
  // creator does, and remove it: such a file is given up and another one made.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = path_beside(target, temporary_prefix(target) + "XXXXXX");
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
      made.error = errno;
      return made;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) {
        ::close(fd);  // the run that holds the lock removes it
        continue;
      }
      // A file system without locks: no other run can take the lock either, so the
      // file is never taken for a stale one.
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
      ::close(fd);
      continue;
    }
    made.fd = fd;
    made.path = std::move(path);
    return made;
  }
  made.error = EEXIST;
  return made;
}

std::vector<std::string> remove_stale_temporaries(const std::string& target) {
  std::vector<std::string> removed;
  const std::string prefix = temporary_prefix(target);
  DIR* folder = ::opendir(folder_of(target).c_str());
  if (folder == nullptr) return removed;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view leaf = entry->d_name;
    if (leaf.starts_with(prefix) && is_random_part(leaf.substr(prefix.size()))) candidates.emplace_back(leaf);
  }
  for (const std::string& leaf : candidates)
    if (remove_if_unheld(::dirfd(folder), leaf.c_str())) removed.push_back(path_beside(target, leaf));
  ::closedir(folder);
  return removed;
}

}  // namespace kelvanto
