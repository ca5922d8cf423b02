/*
 * Turns a DOS code and a file name into a short cause by looking at the file as it is now, since
 * one code such as AccessDenied covers several situations. DescribeDosFailure goes by the file's
 * type first, then by its mode and owner, and last by the code alone. Formatted texts share one
 * static buffer, while fixed ones are literals. A second static buffer holds the last name noted,
 * for a later error report.
 */
#include "platform/dos_failure_words.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/read_only_mode.h"

namespace {

char LastName[80] = {};
char Described[200] = {};

// What a name reaches (links followed); false when it reaches none, or a device name.
bool FileStatus(std::string_view dosName, struct stat& info) {
  static ResolvedName resolved;  // a host path; kept out of the stack
  if (ResolveDosName(dosName, resolved) != DosError::Ok) return false;
  if (resolved.kind == DosNameKind::Device) return false;
  return stat(resolved.host, &info) == 0;
}

bool FileMode(std::string_view dosName, mode_t& mode) {
  struct stat info {};
  if (!FileStatus(dosName, info)) return false;
  mode = info.st_mode;
  return true;
}

bool InGroup(gid_t group) {
  // The effective group is compared on its own because getgroups need not list it. When getgroups
  // fails it returns -1, the loop does not run and the answer is false.
  if (getegid() == group) return true;
  gid_t groups[256];
  const int count = getgroups(sizeof groups / sizeof groups[0], groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == group) return true;
  }
  return false;
}

// Root counts as the owner of every file here, since it may chmod any of them.
bool OthersFile(const struct stat& info) {
  return info.st_uid != geteuid() && geteuid() != 0;
}

// For a file of another user the answer is its owner or its group (and the group's bits),
// which chmod u+w, the answer for a file of this user, cannot give.
std::string_view WriteAccessFix(const struct stat& info) {
  if (!OthersFile(info)) return "chmod u+w";
  if (InGroup(info.st_gid)) return "chmod g+rw as its owner";
  return "chgrp it to a group of this user and chmod g+rw, or chown it";
}

// The %s needs text that ends in a zero byte. WriteAccessFix returns only string literals, so
// data() is enough; a view cut out of a longer text would not be.
void DescribeOthersFile(const struct stat& info) {
  std::snprintf(Described, sizeof Described,
                "access denied (mode %03o, owner uid %u, group %u: %s)",
                static_cast<unsigned>(info.st_mode & 0777), static_cast<unsigned>(info.st_uid),
                static_cast<unsigned>(info.st_gid), WriteAccessFix(info).data());
}

std::string_view CodeWords(DosError code) {
  switch (code) {
    case DosError::FileNotFound:
      return "not found";
    case DosError::PathNotFound:
      return "path not found";
    case DosError::TooManyOpenFiles:
      return "too many open files";
    case DosError::AccessDenied:
      return "access denied";
    case DosError::LockViolation:
      return "the lock was lost (the file server no longer holds it)";
    case DosError::ShortRead:
      return "a record is cut short";
    case DosError::ShortWrite:
      return "disk full";
    case DosError::FileNotOpen:
      return "not open";
    case DosError::WriteProtected:
      return "write-protected";
    case DosError::DriveNotReady:
      return "drive not ready";
    case DosError::WriteFault:
      return "write fault";
    case DosError::ReadFault:
      return "read fault";
    case DosError::HardwareFailure:
      return "hardware failure";
    default:
      break;
  }
  // Codes without words of their own keep their number, padded to three digits: InvalidHandle
  // gives "error 006".
  std::snprintf(Described, sizeof Described, "error %03d", DosErrorNumber(code) & 0xFFFF);
  return Described;
}

}  // namespace

std::string_view DosOddFileWords(std::string_view dosName) {
  mode_t mode = 0;
  if (!FileMode(dosName, mode) || S_ISREG(mode)) return {};
  if (S_ISFIFO(mode)) return "not a regular file (a FIFO)";
  if (S_ISDIR(mode)) return "not a regular file (a directory)";
  if (S_ISCHR(mode)) return "not a regular file (a character device)";
  if (S_ISBLK(mode)) return "not a regular file (a block device)";
  if (S_ISSOCK(mode)) return "not a regular file (a socket)";
  return "not a regular file";
}

std::string_view DescribeDosFailure(DosError code, std::string_view dosName) {
  // The type comes before the code because DosOpen refuses a FIFO or a directory with AccessDenied
  // too, and the mode would then be named as the cause.
  if (const std::string_view odd = DosOddFileWords(dosName); !odd.empty()) return odd;
  struct stat info {};
  if (code == DosError::AccessDenied && FileStatus(dosName, info)) {
    const mode_t mode = info.st_mode;
    // Read-only is the DOS attribute: the owner may read but not write. Anything else that
    // refuses access is the file's mode, or its owner, which the mode points at.
    const bool ownerMayRead = (mode & S_IRUSR) != 0;
    // Tested before the owner, so another user's read-only file is also told as "read-only". A
    // file with mode 000 fails the owner-read test and goes on to the access words.
    if (ReadOnlyMode(mode) && ownerMayRead) return "read-only";
    if (OthersFile(info)) {
      DescribeOthersFile(info);
      return Described;
    }
    std::snprintf(Described, sizeof Described, "access denied (mode %03o)",
                  static_cast<unsigned>(mode & 0777));
    return Described;
  }
  return CodeWords(code);
}

std::string_view DosWriteAccessFix(std::string_view dosName) {
  struct stat info {};
  if (!FileStatus(dosName, info)) return "chmod u+w";
  return WriteAccessFix(info);
}

void NoteDosName(std::string_view dosName) {
  // A name longer than 79 bytes keeps its first 79, which leaves room for the closing zero.
  const size_t n = dosName.size() < sizeof LastName - 1 ? dosName.size() : sizeof LastName - 1;
  if (n > 0) std::memcpy(LastName, dosName.data(), n);
  LastName[n] = '\0';
}

// The view points into the static buffer, so the next NoteDosName changes the characters under it.
std::string_view LastDosName() {
  return LastName;
}
