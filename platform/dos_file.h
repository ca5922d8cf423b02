// DOS file operations on Linux. Every call returns a DOS error code (DosError::Ok on success),
// never errno. The read-only attribute is the owner write bit, enforced here for root too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

// WriteAtEnd: write-only, every write at the end (O_APPEND); a lock file opened so has open
// flags of its own on an SMB share (shared/flaglist/flag_list_lock.cpp says why).
enum class DosAccess { Read, Write, ReadWrite, WriteAtEnd };

struct DosFile {
  int fd = -1;
  bool device = false;  // a COM port or NUL: never truncated, never sized
  char name[80] = {};   // the DOS name as given, cut; used only to match injected faults
  // Set by a layer that moves whole records in blocks: it asks the fault table once per record
  // itself, so DosRead and DosWrite leave the table alone for this file.
  bool faultsByRecord = false;
  bool onSmb = false;  // opened on an SMB share (platform/dos_lock.cpp says what it changes)
};

bool DosIsOpen(const DosFile& file);

// Opens an existing file (or a device). ReadWrite or Write on a read-only file gives 5.
[[nodiscard]] DosError DosOpen(DosFile& file, std::string_view dosName, DosAccess access);
// Creates a file empty, or truncates an existing one, and opens it for reading and writing.
// A read-only existing file gives 5. A device is opened without truncation.
[[nodiscard]] DosError DosCreate(DosFile& file, std::string_view dosName);
// Reads up to `size` bytes; *got tells how many. End of file is not an error (*got = 0).
[[nodiscard]] DosError DosRead(DosFile& file, void* buffer, size_t size, size_t* got);
// Writes `size` bytes; *put tells how many were stored. A full disk is a short count with
// DosError::Ok, as on DOS: the caller turns it into 101.
[[nodiscard]] DosError DosWrite(DosFile& file, const void* buffer, size_t size, size_t* put);
[[nodiscard]] DosError DosSeek(DosFile& file, int64_t offset);
[[nodiscard]] DosError DosFileSize(DosFile& file, int64_t* size);
[[nodiscard]] DosError DosTruncate(DosFile& file, int64_t size);
[[nodiscard]] DosError DosClose(DosFile& file);
// Erases a file; a read-only file gives 5, a missing one 2.
[[nodiscard]] DosError DosErase(std::string_view dosName);
// Renames; never replaces an existing target (5).
[[nodiscard]] DosError DosRename(std::string_view from, std::string_view to);
// Gives an existing file a second name; never replaces an existing target (5). Both names then
// stand for the same bytes until one of them is replaced.
[[nodiscard]] DosError DosLink(std::string_view from, std::string_view to);
// Renames `from` to `to` in one step, taking the place of an existing `to`: there is no moment
// at which `to` is missing. A read-only target is replaced as well (as a rename over it would).
[[nodiscard]] DosError DosReplace(std::string_view from, std::string_view to);
// Makes a write past the file size limit (ulimit -f) a full disk, as a write past the disk's
// end is: stores what fits and says so by the count. Without it the kernel's SIGXFSZ would end
// the program between two writes, with no message and nothing taken back. Called once at
// start-up; the programs it starts get the signal's usual effect.
void CatchFileSizeLimit();
// Flushes what was written to the file to the disk (DOS's commit); a device needs none.
[[nodiscard]] DosError DosCommit(DosFile& file);
// Flushes the directory that holds `dosName` (its entries: creations, renames, links).
[[nodiscard]] DosError DosCommitDirectory(std::string_view dosName);
// True when a file or directory of that name exists (case-blind), without opening it.
bool DosFileExists(std::string_view dosName);
// The same look, with its answer as a DOS code: 0 when the name exists, 2 (or 3 for a path
// that is not there) when it does not, any other code when the look itself failed. It asks
// the fault table first (Find), which DosFileExists does not.
[[nodiscard]] DosError DosFileStatus(std::string_view dosName);
// True when the name itself is a symbolic link (to anything, or to nothing).
bool DosIsSymbolicLink(std::string_view dosName);
// True when the file is marked read-only (owner write bit clear).
bool DosIsReadOnly(std::string_view dosName);
// What tells one version of a file from the next: which file it is, its size, and the times
// of its last modification and of its last change (which also a change of mode or a
// truncation back to the same size moves), to the nanosecond.
struct DosFileVersion {
  uint64_t device = 0, inode = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  int64_t changedSeconds = 0, changedNanoseconds = 0;
  bool operator==(const DosFileVersion&) const = default;
};
// The version of the file a name reaches (links followed); false when it reaches none or a
// device.
bool DosReadFileVersion(std::string_view dosName, DosFileVersion& version);
// True when both names reach one existing file, however they are spelt ("FILES\X.TXT" and
// "files/x.txt", ".\NEWS.TXT" and "NEWS.TXT") or by a second link. A device is no file.
bool DosSameFile(std::string_view a, std::string_view b);
