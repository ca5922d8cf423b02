// DOS file operations on names alone: erase, rename, link, replace, the commit of a
// directory, and the questions whether a name exists and is read-only. Each asks the fault
// table first (a rename, link or replace by its source's name), then resolves the names.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos_failure_words.h"
#include "platform/dos_fault.h"
#include "platform/dos_file.h"
#include "platform/dos_lock.h"
#include "platform/dos_path.h"
#include "platform/read_only_mode.h"

namespace {

DosError FromErrno(DosOp op) {
  return DosErrorFromErrno(errno, op);
}

// What an operation on a name does first: asks the fault table, for an erase confirms the lock
// that guards changes (DosGuardChangesWith), then resolves the name.
DosError StartOneName(DosOp op, std::string_view dosName, ResolvedName& resolved) {
  NoteDosName(dosName);
  DosError code = TakeDosFault(op, dosName);
  if (code == DosError::Ok && op == DosOp::Erase) code = DosConfirmGuardingLock();
  return code != DosError::Ok ? code : ResolveDosName(dosName, resolved);
}

// What a rename, link or replace does first: asks the fault table (by the source's name),
// confirms the lock that guards changes, then resolves both names; neither may be a device.
DosError StartTwoNames(DosOp op, std::string_view from, std::string_view to, ResolvedName& source,
                       ResolvedName& target) {
  NoteDosName(from);
  DosError code = TakeDosFault(op, from);
  if (code == DosError::Ok) code = DosConfirmGuardingLock();
  if (code == DosError::Ok) code = ResolveDosName(from, source);
  if (code == DosError::Ok) code = ResolveDosName(to, target);
  if (code != DosError::Ok) return code;
  if (source.kind == DosNameKind::Device || target.kind == DosNameKind::Device) {
    return DosError::AccessDenied;
  }
  return DosError::Ok;
}
}  // namespace

DosError DosErase(std::string_view dosName) {
  ResolvedName resolved;
  const DosError code = StartOneName(DosOp::Erase, dosName, resolved);
  if (code != DosError::Ok) return code;
  if (resolved.kind == DosNameKind::Device) return DosError::AccessDenied;
  struct stat info {};
  if (lstat(resolved.host, &info) != 0) return FromErrno(DosOp::Erase);
  if (S_ISDIR(info.st_mode)) return DosError::AccessDenied;
  if (S_ISREG(info.st_mode) && ReadOnlyMode(info.st_mode)) return DosError::AccessDenied;
  if (unlink(resolved.host) != 0) return FromErrno(DosOp::Erase);
  return DosError::Ok;
}

DosError DosRename(std::string_view from, std::string_view to) {
  ResolvedName source;
  ResolvedName target;
  const DosError code = StartTwoNames(DosOp::Rename, from, to, source, target);
  if (code != DosError::Ok) return code;
  struct stat info {};
  if (lstat(source.host, &info) != 0) return FromErrno(DosOp::Rename);
  // The target resolves to an existing file also when only its case differs: DOS sees the
  // same name, and a rename never replaces.
  if (lstat(target.host, &info) == 0) return DosError::AccessDenied;

  if (renameat2(AT_FDCWD, source.host, AT_FDCWD, target.host, RENAME_NOREPLACE) == 0) {
    return DosError::Ok;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return FromErrno(DosOp::Rename);
  // A file system without RENAME_NOREPLACE: link refuses an existing target just as well.
  if (link(source.host, target.host) != 0) return FromErrno(DosOp::Rename);
  if (unlink(source.host) != 0) {
    const int saved = errno;
    (void)unlink(target.host);
    return DosErrorFromErrno(saved, DosOp::Rename);
  }
  return DosError::Ok;
}

DosError DosLink(std::string_view from, std::string_view to) {
  ResolvedName source;
  ResolvedName target;
  const DosError code = StartTwoNames(DosOp::Link, from, to, source, target);
  if (code != DosError::Ok) return code;
  struct stat info {};
  if (lstat(target.host, &info) == 0) return DosError::AccessDenied;
  if (link(source.host, target.host) != 0) return FromErrno(DosOp::Link);
  return DosError::Ok;
}

DosError DosReplace(std::string_view from, std::string_view to) {
  ResolvedName source;
  ResolvedName target;
  const DosError code = StartTwoNames(DosOp::Replace, from, to, source, target);
  if (code != DosError::Ok) return code;
  if (rename(source.host, target.host) != 0) return FromErrno(DosOp::Replace);
  return DosError::Ok;
}

DosError DosCommitDirectory(std::string_view dosName) {
  ResolvedName resolved;
  const DosError code = StartOneName(DosOp::Commit, dosName, resolved);
  if (code != DosError::Ok) return code;
  if (resolved.kind == DosNameKind::Device) return DosError::Ok;
  // The directory is the host path up to its last '/', or the working directory.
  char* slash = std::strrchr(resolved.host, '/');
  if (slash == resolved.host) {
    slash[1] = '\0';
  } else if (slash) {
    *slash = '\0';
  } else {
    std::strcpy(resolved.host, ".");
  }
  const int fd = open(resolved.host, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FromErrno(DosOp::Commit);
  const int synced = fsync(fd);
  const int saved = errno;
  close(fd);
  // Some file systems cannot flush a directory on its own (EINVAL): their entries go with the
  // files, and nothing more can be done.
  if (synced != 0 && saved != EINVAL) return DosErrorFromErrno(saved, DosOp::Commit);
  return DosError::Ok;
}

namespace {

// Whether a name reaches anything: 0 for a file, a directory or a device, 2 or 3 for nothing,
// another code when the look itself fails. With `faults` the fault table is asked first.
DosError Existence(std::string_view dosName, bool faults) {
  ResolvedName resolved;
  const DosError code =
      faults ? StartOneName(DosOp::Find, dosName, resolved) : ResolveDosName(dosName, resolved);
  if (code != DosError::Ok) return code;
  if (resolved.kind == DosNameKind::Device) return DosError::Ok;
  struct stat info {};
  if (lstat(resolved.host, &info) != 0) return FromErrno(DosOp::Find);
  return DosError::Ok;
}

// The file a name reaches (links followed); false when it reaches none or a device.
bool FileIdentity(std::string_view dosName, struct stat& info) {
  ResolvedName resolved;
  if (ResolveDosName(dosName, resolved) != DosError::Ok) return false;
  if (resolved.kind == DosNameKind::Device) return false;
  return stat(resolved.host, &info) == 0;
}

}  // namespace

bool DosFileExists(std::string_view dosName) {
  return Existence(dosName, false) == DosError::Ok;
}

DosError DosFileStatus(std::string_view dosName) {
  return Existence(dosName, true);
}

bool DosIsSymbolicLink(std::string_view dosName) {
  ResolvedName resolved;
  if (ResolveDosName(dosName, resolved) != DosError::Ok) return false;
  if (resolved.kind == DosNameKind::Device) return false;
  struct stat info {};
  return lstat(resolved.host, &info) == 0 && S_ISLNK(info.st_mode);
}

bool DosIsReadOnly(std::string_view dosName) {
  struct stat info {};
  return FileIdentity(dosName, info) && S_ISREG(info.st_mode) && ReadOnlyMode(info.st_mode);
}

bool DosReadFileVersion(std::string_view dosName, DosFileVersion& version) {
  ResolvedName resolved;
  if (ResolveDosName(dosName, resolved) != DosError::Ok) return false;
  if (resolved.kind == DosNameKind::Device) return false;
  // The version the disk or the file server holds, past any copy the client keeps: an SMB
  // client answers from the times it set itself when this machine wrote the file (by its own
  // clock) until it asks the server, whose times differ, and the file would seem to change
  // between two looks that only one of them asked for.
  struct statx info {};
  if (statx(AT_FDCWD, resolved.host, AT_STATX_FORCE_SYNC, STATX_BASIC_STATS, &info) != 0) {
    return false;
  }
  version.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  version.inode = info.stx_ino;
  version.size = static_cast<int64_t>(info.stx_size);
  version.modifiedSeconds = info.stx_mtime.tv_sec;
  version.modifiedNanoseconds = info.stx_mtime.tv_nsec;
  version.changedSeconds = info.stx_ctime.tv_sec;
  version.changedNanoseconds = info.stx_ctime.tv_nsec;
  return true;
}

bool DosSameFile(std::string_view a, std::string_view b) {
  struct stat first {};
  struct stat second {};
  if (!FileIdentity(a, first) || !FileIdentity(b, second)) return false;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
