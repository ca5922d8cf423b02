/*
 * Works out which files and bytes of a folder a power cut would leave. The constructor records the
 * starting names and contents, Flushed updates the names on a directory flush or one file's bytes
 * on a file flush, and the two readings join names to bytes through BytesOf. Contents hang on a
 * FileKey instead of a name, so they follow a file through renames. NamesInOrder lists the folder
 * as it is when called, so call it before changing the folder.
 */
#include "tests/support/power_cut.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace {

bool KeyOf(int dirFd, const char* path, int flags,
           std::tuple<dev_t, ino_t, long long, long long>& key) {
  struct statx info {};
  if (statx(dirFd, path, flags, STATX_INO | STATX_BTIME | STATX_TYPE, &info) != 0) return false;
  // Directories (also "." and ".."), links and sockets give no key and so stay out of the model.
  if (!S_ISREG(info.stx_mode)) return false;
  key = std::make_tuple(static_cast<dev_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
                        static_cast<ino_t>(info.stx_ino),
                        static_cast<long long>(info.stx_btime.tv_sec),
                        static_cast<long long>(info.stx_btime.tv_nsec));
  return true;
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? std::string(real) : path;
}

}  // namespace

PowerCut::PowerCut(const std::string& folder) : folder_(RealPath(folder)) {
  flushedNames_ = Names();
  for (const auto& [name, key] : flushedNames_) {
    initial_[key] = ReadFileBytes(folder_ + "/" + name);
  }
}

std::map<std::string, PowerCut::FileKey> PowerCut::Names() const {
  std::map<std::string, FileKey> names;
  DIR* dir = opendir(folder_.c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    FileKey key;
    if (KeyOf(dirfd(dir), entry->d_name, AT_SYMLINK_NOFOLLOW, key)) names[entry->d_name] = key;
  }
  closedir(dir);
  return names;
}

void PowerCut::Flushed(const FlushSeen& flush) {
  if (flush.directory) {
    // Both sides are resolved, so a folder reached through a symbolic link still matches.
    if (RealPath(flush.path) == folder_) flushedNames_ = Names();
    return;
  }
  FileKey key;
  // Flags 0 follow the /proc link to the open file itself, which works even after its name was
  // removed.
  if (KeyOf(AT_FDCWD, flush.fdPath.c_str(), 0, key)) flushed_[key] = ReadFileBytes(flush.fdPath);
}

std::string PowerCut::BytesOf(const FileKey& key) const {
  // The last flush wins over the starting bytes; a file made during the run and never flushed
  // comes out empty.
  if (const auto found = flushed_.find(key); found != flushed_.end()) return found->second;
  if (const auto found = initial_.find(key); found != initial_.end()) return found->second;
  return {};
}

std::map<std::string, std::string> PowerCut::FlushesOnly() const {
  std::map<std::string, std::string> files;
  for (const auto& [name, key] : flushedNames_) files[name] = BytesOf(key);
  return files;
}

std::map<std::string, std::string> PowerCut::NamesInOrder() const {
  std::map<std::string, std::string> files;
  for (const auto& [name, key] : Names()) files[name] = BytesOf(key);
  return files;
}

void LayDown(const std::map<std::string, std::string>& files) {
  // Files already in the directory under other names are left there.
  for (const auto& [name, bytes] : files) WriteFileBytes(name, bytes);
}
