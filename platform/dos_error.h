// DOS error codes, the numbers both programs report, and the one table that maps Linux errno
// values onto them.
#pragma once

enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosLockViolation = 33,  // another program holds the lock
  kDosShortRead = 100,     // a record read got fewer bytes than a record
  kDosShortWrite = 101,    // a write stored fewer bytes than asked: disk full
  kDosFileNotAssigned = 102,
  kDosFileNotOpen = 103,
  kDosNotOpenForInput = 104,
  kDosNotOpenForOutput = 105,
  kDosWriteProtected = 150,  // device errors 150 to 162 fail at once, without a question
  kDosUnknownUnit = 151,
  kDosDriveNotReady = 152,
  kDosUnknownCommand = 153,
  kDosCrcError = 154,
  kDosBadRequestLength = 155,
  kDosSeekError = 156,
  kDosUnknownMedia = 157,
  kDosSectorNotFound = 158,
  kDosOutOfPaper = 159,
  kDosWriteFault = 160,
  kDosReadFault = 161,
  kDosHardwareFailure = 162,
  kDosStackOverflow = 202,
};

// What a failed call was doing: a few errno values mean different things for a read and a
// write (EIO is a read fault or a write fault).
enum class DosOp {
  Open,
  Create,
  Read,
  Write,
  Seek,
  Size,
  Truncate,
  Close,
  Erase,
  Rename,
  Commit,   // flush a file, or a directory's entries, to the disk
  Link,     // a second name for a file
  Replace,  // a rename that takes the place of an existing file
  Lock,
  Find,  // look a name up without opening it
};

// Maps errno onto a DOS code through one table. Never returns the raw errno: a value the table
// does not list maps to a documented default for the operation.
[[nodiscard]] int DosErrorFromErrno(int errnoValue, DosOp op);
