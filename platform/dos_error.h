// DOS error codes, the numbers both programs report, and the one table that maps Linux errno
// values onto them.
#pragma once

// A code of its own type, so that the compiler keeps it apart from counts, lengths and exit
// statuses: it turns into a number only through DosErrorNumber.
enum class DosError : int {
  Ok = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  NotEnoughMemory = 8,
  InvalidDrive = 15,
  NotSameDevice = 17,
  LockViolation = 33,  // another program holds the lock
  ShortRead = 100,     // a record read got fewer bytes than a record
  ShortWrite = 101,    // a write stored fewer bytes than asked: disk full
  FileNotAssigned = 102,
  FileNotOpen = 103,
  NotOpenForInput = 104,
  NotOpenForOutput = 105,
  WriteProtected = 150,  // device errors 150 to 162 fail at once, without a question
  UnknownUnit = 151,
  DriveNotReady = 152,
  UnknownCommand = 153,
  CrcError = 154,
  BadRequestLength = 155,
  SeekError = 156,
  UnknownMedia = 157,
  SectorNotFound = 158,
  OutOfPaper = 159,
  WriteFault = 160,
  ReadFault = 161,
  HardwareFailure = 162,
  StackOverflow = 202,
};

// The code's number, as the run-time error report, its exit status and the failure words show
// it: the one place a code becomes an int.
[[nodiscard]] constexpr int DosErrorNumber(DosError code) {
  return static_cast<int>(code);
}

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
[[nodiscard]] DosError DosErrorFromErrno(int errnoValue, DosOp op);
