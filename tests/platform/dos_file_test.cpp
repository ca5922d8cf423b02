#include "platform/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dos_failure_words.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

namespace {

std::string ReadAll(std::string_view dosName) {
  DosFile file;
  if (DosOpen(file, dosName, DosAccess::Read) != DosError::Ok) return "<open failed>";
  char buffer[256];
  size_t got = 0;
  EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  return std::string(buffer, got);
}

DosError WriteAll(DosFile& file, std::string_view bytes) {
  size_t put = 0;
  const DosError code = DosWrite(file, bytes.data(), bytes.size(), &put);
  return code != DosError::Ok ? code : (put == bytes.size() ? DosError::Ok : DosError::ShortWrite);
}

TEST(DosFile, CreateOverACaseBlindMatchEmptiesThatFile) {
  TempDir dir;
  WriteFileBytes("TORVIK.LOG", "old contents");
  DosFile file;
  ASSERT_EQ(DosCreate(file, "torvik.LOG"), DosError::Ok);
  EXPECT_EQ(WriteAll(file, "new"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  EXPECT_EQ(ReadFileBytes("TORVIK.LOG"), "new");
  EXPECT_FALSE(FileExists("torvik.LOG"));
  // A new name keeps the case it was given.
  ASSERT_EQ(DosCreate(file, "Torvik.New"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  EXPECT_TRUE(FileExists("Torvik.New"));
}

TEST(DosFile, ReadWriteSeekSizeTruncate) {
  TempDir dir;
  DosFile file;
  ASSERT_EQ(DosCreate(file, "DATA.BIN"), DosError::Ok);
  EXPECT_EQ(WriteAll(file, "0123456789"), DosError::Ok);
  int64_t size = 0;
  EXPECT_EQ(DosFileSize(file, &size), DosError::Ok);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(DosSeek(file, 4), DosError::Ok);
  char buffer[16];
  size_t got = 0;
  EXPECT_EQ(DosRead(file, buffer, 3, &got), DosError::Ok);
  EXPECT_EQ(std::string(buffer, got), "456");
  EXPECT_EQ(DosTruncate(file, 5), DosError::Ok);
  EXPECT_EQ(DosSeek(file, 3), DosError::Ok);
  EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), DosError::Ok);
  EXPECT_EQ(std::string(buffer, got), "34");
  EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &got), DosError::Ok);  // end of file: no error
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(DosClose(file), DosError::Ok);
}

TEST(DosFile, MissingFilesAndClosedFiles) {
  TempDir dir;
  DosFile file;
  EXPECT_EQ(DosOpen(file, "MISSING.DAT", DosAccess::Read), DosError::FileNotFound);
  EXPECT_FALSE(DosIsOpen(file));
  EXPECT_EQ(DosOpen(file, "NODIR\\MISSING.DAT", DosAccess::Read), DosError::PathNotFound);
  EXPECT_EQ(DosErase("MISSING.DAT"), DosError::FileNotFound);
  EXPECT_EQ(DosRename("MISSING.DAT", "OTHER.DAT"), DosError::FileNotFound);
  EXPECT_EQ(DosFileStatus("MISSING.DAT"), DosError::FileNotFound);
  EXPECT_EQ(DosFileStatus("NODIR\\MISSING.DAT"), DosError::PathNotFound);
  mkdir("folder", 0777);
  EXPECT_EQ(DosOpen(file, "FOLDER", DosAccess::Read), DosError::AccessDenied);
  EXPECT_EQ(DosCreate(file, "FOLDER"), DosError::AccessDenied);
  EXPECT_EQ(DosFileStatus("FOLDER"), DosError::Ok);  // there, though it opens as no file

  // Every operation on a file that is not open is 103.
  char byte = 0;
  size_t count = 0;
  int64_t size = 0;
  EXPECT_EQ(DosRead(file, &byte, 1, &count), DosError::FileNotOpen);
  EXPECT_EQ(DosWrite(file, &byte, 1, &count), DosError::FileNotOpen);
  EXPECT_EQ(DosSeek(file, 0), DosError::FileNotOpen);
  EXPECT_EQ(DosFileSize(file, &size), DosError::FileNotOpen);
  EXPECT_EQ(DosTruncate(file, 0), DosError::FileNotOpen);
  EXPECT_EQ(DosClose(file), DosError::FileNotOpen);
  ASSERT_EQ(DosCreate(file, "ONCE.DAT"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::FileNotOpen);
}

// Holds for root too: the owner write bit is our read-only attribute, not the kernel's.
TEST(DosFile, ReadOnlyRefusesWritingCreatingAndErasing) {
  TempDir dir;
  WriteFileBytes("TORVIK.LST", "keep me");
  MakeReadOnly("TORVIK.LST");
  EXPECT_TRUE(DosIsReadOnly("torvik.lst"));
  DosFile file;
  EXPECT_EQ(DosOpen(file, "TORVIK.LST", DosAccess::ReadWrite), DosError::AccessDenied);
  EXPECT_EQ(DosOpen(file, "TORVIK.LST", DosAccess::Write), DosError::AccessDenied);
  EXPECT_EQ(DosCreate(file, "torvik.lst"), DosError::AccessDenied);
  EXPECT_EQ(DosErase("TORVIK.LST"), DosError::AccessDenied);
  EXPECT_FALSE(DosIsOpen(file));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "keep me");
  EXPECT_EQ(ReadAll("TORVIK.LST"), "keep me");

  WriteFileBytes("WRITABLE.DAT", "x");
  EXPECT_FALSE(DosIsReadOnly("WRITABLE.DAT"));
  EXPECT_EQ(DosErase("writable.dat"), DosError::Ok);
  EXPECT_FALSE(FileExists("WRITABLE.DAT"));
}

// A FIFO under a file's name is refused at once in every way it could be opened: opened for
// reading alone it would wait for a writer, and a read of it for data that never comes.
TEST(DosFile, AFifoUnderAFileNameIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo("LIST.DAT", 0644), 0);
  DosFile file;
  EXPECT_EQ(DosOpen(file, "list.dat", DosAccess::Read), DosError::AccessDenied);
  EXPECT_EQ(DosOpen(file, "list.dat", DosAccess::ReadWrite), DosError::AccessDenied);
  // With nobody reading it, the FIFO is not ready to be written, as a port would not be.
  EXPECT_EQ(DosOpen(file, "list.dat", DosAccess::Write), DosError::DriveNotReady);
  EXPECT_EQ(DosCreate(file, "LIST.DAT"), DosError::AccessDenied);
  EXPECT_FALSE(DosIsOpen(file));
}

// A character device under a file's name is no file either: /dev/zero never ends and a tty
// waits for a typist, so a reader of lines would spin or wait for ever. Only COM1 to COM4 and
// NUL are opened as devices.
TEST(DosFile, ACharacterDeviceUnderAFileNameIsRefused) {
  TempDir dir;
  for (const char* device : {"/dev/zero", "/dev/null"}) {
    std::remove("GROUP.DAT");
    ASSERT_EQ(symlink(device, "GROUP.DAT"), 0);
    DosFile file;
    EXPECT_EQ(DosOpen(file, "group.dat", DosAccess::Read), DosError::AccessDenied) << device;
    EXPECT_EQ(DosOpen(file, "group.dat", DosAccess::ReadWrite), DosError::AccessDenied) << device;
    EXPECT_EQ(DosCreate(file, "GROUP.DAT"), DosError::AccessDenied) << device;
    EXPECT_FALSE(DosIsOpen(file));
    EXPECT_EQ(DescribeDosFailure(DosError::AccessDenied, "GROUP.DAT"),
              "not a regular file (a character device)");
  }
}

TEST(DosFile, RenameNeverReplaces) {
  TempDir dir;
  WriteFileBytes("TORVIK.LST", "list");
  WriteFileBytes("torvik.bak", "backup");
  EXPECT_EQ(DosRename("TORVIK.LST", "TORVIK.BAK"), DosError::AccessDenied);  // exists case-blind
  EXPECT_EQ(ReadFileBytes("torvik.bak"), "backup");
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "list");

  ASSERT_EQ(DosErase("TORVIK.BAK"), DosError::Ok);
  EXPECT_EQ(DosRename("torvik.lst", "TORVIK.BAK"), DosError::Ok);
  EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), "list");  // the target's name as given
  EXPECT_FALSE(FileExists("TORVIK.LST"));

  mkdir("Sub", 0777);
  EXPECT_EQ(DosRename("TORVIK.BAK", "SUB\\MOVED.BAK"), DosError::Ok);
  EXPECT_EQ(ReadFileBytes("Sub/MOVED.BAK"), "list");
  EXPECT_EQ(DosRename("SUB\\MOVED.BAK", "NODIR\\X"), DosError::PathNotFound);
}

TEST(DosFile, DeviceOnAFileIsNeitherTruncatedNorSized) {
  TempDir dir;
  const std::string port = dir.path() + "/port";
  WriteFileBytes(port, "earlier ");
  setenv("TORVIK_COM3", port.c_str(), 1);
  DosFile file;
  ASSERT_EQ(DosCreate(file, "com3.txt"), DosError::Ok);
  EXPECT_TRUE(file.device);
  int64_t size = -1;
  EXPECT_EQ(DosFileSize(file, &size), DosError::Ok);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(WriteAll(file, "later"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  // No truncation, and a device is a stream: each opening writes after what it holds.
  EXPECT_EQ(ReadFileBytes(port), "earlier later");
  ASSERT_EQ(DosOpen(file, "COM3", DosAccess::Write), DosError::Ok);
  EXPECT_EQ(WriteAll(file, "!"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(port), "earlier later!");
  EXPECT_FALSE(FileExists("com3.txt"));

  EXPECT_EQ(DosErase("COM3"), DosError::AccessDenied);
  ASSERT_EQ(DosOpen(file, "NUL", DosAccess::Write), DosError::Ok);
  EXPECT_EQ(WriteAll(file, "gone"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);

  setenv("TORVIK_COM3", (dir.path() + "/absent").c_str(), 1);
  EXPECT_EQ(DosOpen(file, "COM3", DosAccess::Write), DosError::FileNotFound);
  // A pipe nobody reads is a port with nobody on the line: not ready, and no waiting.
  ASSERT_EQ(mkfifo("fifo", 0666), 0);
  setenv("TORVIK_COM3", (dir.path() + "/fifo").c_str(), 1);
  EXPECT_EQ(DosCreate(file, "COM3"), DosError::Ok);  // read and write: no reader needed
  EXPECT_EQ(DosClose(file), DosError::Ok);
  EXPECT_EQ(DosOpen(file, "COM3", DosAccess::Write), DosError::DriveNotReady);
  unsetenv("TORVIK_COM3");
}

TEST(DosFile, ComWithoutDigitOneToFourIsAnOrdinaryFile) {
  TempDir dir;
  for (const char* name : {"COM5", "COM", "com0.txt"}) {
    DosFile file;
    ASSERT_EQ(DosCreate(file, name), DosError::Ok) << name;
    EXPECT_FALSE(file.device) << name;
    EXPECT_EQ(WriteAll(file, name), DosError::Ok);
    EXPECT_EQ(DosClose(file), DosError::Ok);
    EXPECT_EQ(ReadFileBytes(name), name);
  }
}

// A pty without a reader stands in for a COM port with no carrier: the open must not wait, and
// the line's settings stay as they were (CLOCAL clear: hang-ups are still reported).
TEST(DosFile, PortOnAPtyOpensAtOnceAndCarriesBytes) {
  int master = -1;
  int slave = -1;
  char slaveName[128] = {};
  ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
  termios settings{};
  ASSERT_EQ(tcgetattr(slave, &settings), 0);
  settings.c_cflag &= ~static_cast<tcflag_t>(CLOCAL);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);
  close(slave);
  setenv("TORVIK_COM2", slaveName, 1);
  DosFile file;
  ASSERT_EQ(DosOpen(file, "COM2", DosAccess::Write), DosError::Ok);
  EXPECT_EQ(fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(tcgetattr(file.fd, &settings), 0);
  EXPECT_EQ(settings.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(WriteAll(file, "hello"), DosError::Ok);
  EXPECT_EQ(DosClose(file), DosError::Ok);
  char buffer[32] = {};
  const ssize_t n = read(master, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "hello");
  close(master);
  unsetenv("TORVIK_COM2");
}

// A failed expectation names the code by its number and its name.
TEST(DosError, PrintsItsNumberAndName) {
  EXPECT_EQ(::testing::PrintToString(DosError::AccessDenied), "5 (AccessDenied)");
  EXPECT_EQ(::testing::PrintToString(DosError{7}), "7 (not a DOS code)");
}

TEST(DosError, ErrnoTable) {
  struct Case {
    int errnoValue;
    DosOp op;
    DosError code;
  };
  const Case cases[] = {
      {ENOENT, DosOp::Open, DosError::FileNotFound},
      {ENOTDIR, DosOp::Open, DosError::PathNotFound},
      {ENAMETOOLONG, DosOp::Create, DosError::PathNotFound},
      {EMFILE, DosOp::Open, DosError::TooManyOpenFiles},
      {ENFILE, DosOp::Create, DosError::TooManyOpenFiles},
      {EACCES, DosOp::Open, DosError::AccessDenied},
      {EPERM, DosOp::Erase, DosError::AccessDenied},
      {EEXIST, DosOp::Rename, DosError::AccessDenied},
      {EISDIR, DosOp::Open, DosError::AccessDenied},
      {EBADF, DosOp::Read, DosError::InvalidHandle},
      {ENOSPC, DosOp::Write, DosError::ShortWrite},
      {EDQUOT, DosOp::Write, DosError::ShortWrite},
      {EXDEV, DosOp::Rename, DosError::NotSameDevice},
      {EROFS, DosOp::Create, DosError::WriteProtected},
      {ENXIO, DosOp::Open, DosError::DriveNotReady},
      {ENODEV, DosOp::Open, DosError::DriveNotReady},
      {EIO, DosOp::Open, DosError::DriveNotReady},
      {EIO, DosOp::Read, DosError::ReadFault},
      {EIO, DosOp::Write, DosError::WriteFault},
      {EIO, DosOp::Seek, DosError::HardwareFailure},
      {ESPIPE, DosOp::Seek, DosError::SeekError},
      {ENOMEM, DosOp::Open, DosError::NotEnoughMemory},
      // Not in the table: the operation's default, never the raw errno.
      {EPROTO, DosOp::Open, DosError::AccessDenied},
      {EPROTO, DosOp::Read, DosError::ReadFault},
      {EPROTO, DosOp::Write, DosError::WriteFault},
      {EPROTO, DosOp::Close, DosError::InvalidHandle},
      {ENOTSOCK, DosOp::Rename, DosError::AccessDenied},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosErrorFromErrno(c.errnoValue, c.op), c.code)
        << "errno " << c.errnoValue << " op " << static_cast<int>(c.op);
  }
}

}  // namespace
