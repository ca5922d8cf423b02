/*
 * Replaces an archive in three phases around a zip run made by the caller. StartArchiveUpdate
 * picks the names and fills the ArchiveUpdate; after zip has written the work file, either
 * FinishArchiveUpdate puts it in place or AbandonArchiveUpdate removes it. The target is never
 * opened for writing here: it changes only by the rename, which is atomic because the work file
 * lies in the same folder.
 */
#include "tools/pkzip/archive_update.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tools/pkzip/newest_entry_time.h"

namespace {

bool HasExtension(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  // Only the last component counts: in "/a.b/BOBPACK" the dot belongs to the folder, so there is
  // no extension.
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return hostPath.find('.', start) != std::string::npos;
}

std::string FolderOf(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool Flush(const std::string& hostPath, int flags) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return false;
  const bool flushed = fsync(fd) == 0;
  // The close comes first in the condition so that the descriptor is released even when fsync
  // failed.
  return close(fd) == 0 && flushed;
}

bool CopyFile(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool copied = out >= 0;
  char buffer[65536];
  ssize_t got = 0;
  while (copied && (got = read(in, buffer, sizeof buffer)) > 0) {
    // A short write counts as a failure, as a partial copy must not be given to zip as the old
    // archive.
    copied = write(out, buffer, static_cast<size_t>(got)) == got;
  }
  copied = copied && got == 0;
  close(in);
  if (out >= 0 && close(out) != 0) copied = false;
  return copied;
}

}  // namespace

bool StartArchiveUpdate(const std::string& hostPath, ArchiveUpdate& update, std::string& problem) {
  update = ArchiveUpdate{};
  update.target = hostPath;
  struct stat named {};
  // A rename onto a symbolic link would replace the link itself, so the update works on the file
  // it leads to.
  if (lstat(hostPath.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
    char real[PATH_MAX];
    if (realpath(hostPath.c_str(), real) != nullptr) update.target = real;
  }
  update.existed = stat(update.target.c_str(), &update.old) == 0;
  const std::string stem = update.target + ".pkzip" + std::to_string(getpid());
  update.work = stem + ".zip";
  (void)unlink(update.work.c_str());  // a left-over of a killed run with this number
  if (!update.existed) return true;
  if (HasExtension(update.target)) {
    update.input = update.target;
    return true;
  }
  update.input = stem + ".old.zip";
  (void)unlink(update.input.c_str());
  // The link costs no copying and shares the old archive's data; the copy is made only when
  // linking fails.
  update.inputMade = link(update.target.c_str(), update.input.c_str()) == 0 ||
                     CopyFile(update.target, update.input);
  if (!update.inputMade) problem = "cannot read the archive under a name zip takes";
  return update.inputMade;
}

bool FinishArchiveUpdate(const ArchiveUpdate& update, bool newestTime, std::string& problem) {
  if (update.inputMade) (void)unlink(update.input.c_str());
  if (update.existed) {
    (void)chmod(update.work.c_str(), update.old.st_mode & 07777);
    // If the owner cannot be changed, the whole call fails, so the group is tried again alone; -1
    // leaves the owner as it is.
    if (chown(update.work.c_str(), update.old.st_uid, update.old.st_gid) != 0) {
      // Best effort, as the mode above: a group this user may not give leaves the file's own.
      [[maybe_unused]] const int groupGiven =
          chown(update.work.c_str(), static_cast<uid_t>(-1), update.old.st_gid);
    }
  }
  time_t newest = 0;
  // The time is set on the work file before the rename, so the archive never appears under its
  // name with another time.
  if (newestTime && NewestEntryTime(update.work, newest)) {
    const timeval times[2] = {{newest, 0}, {newest, 0}};
    (void)utimes(update.work.c_str(), times);
  }
  // The data must be on the disk before the name points to it; after a power loss the name could
  // otherwise lead to an incomplete archive.
  if (!Flush(update.work, 0)) {
    problem = "cannot flush the new archive to the disk";
    (void)unlink(update.work.c_str());
    return false;
  }
  if (rename(update.work.c_str(), update.target.c_str()) != 0) {
    problem = "cannot put the new archive in place";
    (void)unlink(update.work.c_str());
    return false;
  }
  // The rename is a change to the folder and lasts only once that is flushed. On failure nothing
  // is removed, since the target already holds the new archive.
  if (!Flush(FolderOf(update.target), O_DIRECTORY)) {
    problem = "cannot flush the archive's folder to the disk";
    return false;
  }
  return true;
}

void AbandonArchiveUpdate(const ArchiveUpdate& update) {
  if (update.inputMade) (void)unlink(update.input.c_str());
  (void)unlink(update.work.c_str());
}
