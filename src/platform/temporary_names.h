#pragma once

#include <string>
#include <vector>

namespace kelvanto {

// The temporary file of an output stands beside the file it is to replace, under the
// output's name with a dot before it and ".kelvanto-" and six letters or digits after
// it (the first 200 bytes of a longer name): `.out.dat.kelvanto-Ab12Cd` for out.dat. The
// run that writes it holds a lock on it (flock) from its creation until it is renamed
// or removed, so that a file of that pattern without a lock is known to be left by a run
// that did not finish (killed, or ended by a power failure).

// A path in the folder of target: leaf alone for a target without a folder, so that
// the names shown stay as short as the name typed.
std::string path_beside(const std::string& target, const std::string& leaf);

// The folder part of a path ("." for none).
std::string folder_of(const std::string& path);

// The created and locked temporary file of target, with its path.
struct LockedTemporary {
  int fd = -1;  // open for writing and locked; -1 with error set
  std::string path;
  int error = 0;
};
LockedTemporary create_locked_temporary(const std::string& target);

// Removes the temporary files of target left by runs that did not finish: only names
// of exactly that pattern, only regular files, only where the lock can be taken at once
// (no live run holds it). Returns the paths removed.
std::vector<std::string> remove_stale_temporaries(const std::string& target);

}  // namespace kelvanto
