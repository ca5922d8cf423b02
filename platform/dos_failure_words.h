// What a failed file operation means, in a few words for a person: the cause from the DOS
// code, told more exactly from what the name is on the disk (a FIFO where a file should be,
// a file nobody may open), and the name of the file that a DOS operation last worked on.
#pragma once

#include <string_view>

#include "platform/dos_error.h"

// "not a regular file (a FIFO)", "(a directory)", "(a character device)", "(a block device)"
// or "(a socket)" when the name reaches one of those (links followed); empty for a regular
// file, a COM port or NUL, or a name that reaches nothing.
std::string_view DosOddFileWords(std::string_view dosName);

// The cause of a failed operation on `dosName` with DOS code `code`: what DosOddFileWords
// says when the name is no regular file; for an access refused, "read-only" when only the
// owner write bit stops it, otherwise "access denied (mode 640)" with the file's mode; else
// the code's meaning ("not found", "disk full", ...) or "error NNN". A file of another user
// (this user not root) is told by its owner and group, with the chgrp or chown that would
// let this user in. The text stays valid until the next call.
std::string_view DescribeDosFailure(DosError code, std::string_view dosName);

// What makes `dosName` writable for this user: "chmod u+w" for a file of its own; for a file
// of another user, "chmod g+rw as its owner" when this user is in its group, else "chgrp it
// to a group of this user and chmod g+rw, or chown it".
std::string_view DosWriteAccessFix(std::string_view dosName);

// The DOS name that the last file operation worked on (opened, read, written, erased, ...),
// so that a run-time error can name it. Empty before the first.
void NoteDosName(std::string_view dosName);
std::string_view LastDosName();
