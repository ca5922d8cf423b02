// DOS file operations on open files over Linux descriptors: open, create, read, write, seek,
// size, truncate, close and commit. The operations on names alone (erase, rename, link,
// replace, the directory's commit) are in dos_file_names.cpp.
//
// Every call first asks the fault table whether a test wants it to fail, then resolves the DOS
// name, then works on the descriptor. The read-only attribute is the owner write bit, checked
// here on the open descriptor, because the kernel lets root write anyway.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/device_write.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_fault.h"
#include "platform/dos_folder_refresh.h"
#include "platform/dos_lock.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"
#include "platform/read_only_mode.h"

namespace {

DosError FromErrno(DosOp op) {
  return DosErrorFromErrno(errno, op);
}

void Remember(DosFile& file, std::string_view dosName) {
  const size_t n = dosName.size() < sizeof file.name - 1 ? dosName.size() : sizeof file.name - 1;
  std::memcpy(file.name, dosName.data(), n);
  file.name[n] = '\0';
}

std::string_view NameOf(const DosFile& file) {
  return std::string_view(file.name);
}

// What every operation on an open file checks first: that it is open, and that no injected
// fault fires.
DosError CheckOpenFile(const DosFile& file, DosOp op) {
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  NoteDosName(NameOf(file));
  return TakeDosFault(op, NameOf(file));
}

int Flags(DosAccess access) {
  switch (access) {
    case DosAccess::Read:
      return O_RDONLY;
    case DosAccess::Write:
      return O_WRONLY;
    case DosAccess::WriteAtEnd:
      return O_WRONLY | O_APPEND;
    default:
      return O_RDWR;
  }
}

// "/dev/fd/N" is the inherited descriptor N, duplicated as it is (platform/inherited_port.h).
// A device opens without waiting for a carrier: non-blocking. The line's settings are never
// changed (a modem line keeps reporting hang-ups to the BBS); the descriptor is made blocking
// again, and a write gives up after the device write timeout. A directory is no device.
// A device is a stream: when a plain file stands in for one (a capture of what a caller was
// sent), each opening writes after what is already there, never over it.
DosError OpenDevice(DosFile& file, const char* host, DosAccess access) {
  if (const int inherited = InheritedDescriptor(host); inherited >= 0) {
    const int fd = DuplicateInheritedPort(inherited);
    if (fd < 0) return FromErrno(DosOp::Open);
    file.fd = fd;
    file.device = true;
    return DosError::Ok;
  }
  const int append = access == DosAccess::Read ? 0 : O_APPEND;
  const int fd = open(host, Flags(access) | append | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FromErrno(DosOp::Open);
  struct stat info {};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return DosError::AccessDenied;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file.fd = fd;
  file.device = true;
  return DosError::Ok;
}

// Checks an open disk descriptor, opened without waiting: only a regular file is a file under
// a file's name. A FIFO or a socket would wait for a writer for ever; a character device never
// ends (/dev/zero) or waits for a typist (a tty), so a reader of lines would spin or hang; a
// directory or a block device is no file either. A read-only file is not opened for writing.
// A file that passes waits again as a file does. The devices COM1 to COM4 and NUL are opened
// as devices, apart from this.
DosError CheckOpened(int fd, bool writing) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return FromErrno(DosOp::Open);
  if (!S_ISREG(info.st_mode)) return DosError::AccessDenied;
  if (writing && ReadOnlyMode(info.st_mode)) return DosError::AccessDenied;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return DosError::Ok;
}

DosError Resolve(std::string_view dosName, ResolvedName& resolved) {
  return ResolveDosName(dosName, resolved);
}

// On an SMB share a file open for writing is opened once more, past the client's cache
// (O_DIRECT, which the Linux cifs client honours only at the open): a write then sends the
// bytes written and no others. Through the cache the client sends the whole page a write fell
// in, and a page it had kept from before another machine's append carried zeros over that
// machine's records (seen: records of the list turned to zeros). The first descriptor is
// kept when the second open fails, or reaches another file than the first (the name taken by
// another machine's rename in between), so that the file opened is the one that was checked.
int PastClientCache(int fd, const char* host, int flags) {
  const int direct = open(host, flags | O_DIRECT);
  if (direct < 0) return fd;
  struct stat first {};
  struct stat second {};
  if (fstat(fd, &first) != 0 || fstat(direct, &second) != 0 || first.st_dev != second.st_dev ||
      first.st_ino != second.st_ino) {
    close(direct);
    return fd;
  }
  close(fd);
  return direct;
}

DosError StartOpen(DosFile& file, DosOp op, std::string_view dosName) {
  file = DosFile{};
  Remember(file, dosName);
  NoteDosName(dosName);
  return TakeDosFault(op, dosName);
}

}  // namespace

bool DosIsOpen(const DosFile& file) {
  return file.fd >= 0;
}

DosError DosOpen(DosFile& file, std::string_view dosName, DosAccess access) {
  DosError code = StartOpen(file, DosOp::Open, dosName);
  if (code != DosError::Ok) return code;
  ResolvedName resolved;
  code = Resolve(dosName, resolved);
  if (code != DosError::Ok) return code;
  if (resolved.kind == DosNameKind::Device) return OpenDevice(file, resolved.host, access);

  // Without waiting: a FIFO opened for reading alone would wait for a writer.
  const int fd = open(resolved.host, Flags(access) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FromErrno(DosOp::Open);
  code = CheckOpened(fd, access != DosAccess::Read);
  if (code != DosError::Ok) {
    close(fd);
    return code;
  }
  file.onSmb = DosForgetCachedCopy(fd, access == DosAccess::Read || access == DosAccess::ReadWrite);
  const bool writing = access != DosAccess::Read;
  file.fd = file.onSmb && writing
                ? PastClientCache(fd, resolved.host, Flags(access) | O_NOCTTY | O_CLOEXEC)
                : fd;
  return DosError::Ok;
}

DosError DosCreate(DosFile& file, std::string_view dosName) {
  DosError code = StartOpen(file, DosOp::Create, dosName);
  if (code != DosError::Ok) return code;
  ResolvedName resolved;
  code = Resolve(dosName, resolved);
  if (code != DosError::Ok) return code;
  if (resolved.kind == DosNameKind::Device) {
    return OpenDevice(file, resolved.host, DosAccess::ReadWrite);
  }

  code = DosConfirmGuardingLock();
  if (code != DosError::Ok) return code;
  DosRefreshName(resolved.host);
  // Opened without O_TRUNC: a read-only file must be refused before anything is cut off.
  const int fd = open(resolved.host, O_RDWR | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return FromErrno(DosOp::Create);
  code = CheckOpened(fd, true);
  if (code == DosError::Ok && ftruncate(fd, 0) != 0) code = FromErrno(DosOp::Create);
  if (code != DosError::Ok) {
    close(fd);
    return code;
  }
  file.onSmb = DosForgetCachedCopy(fd, true);
  file.fd = file.onSmb ? PastClientCache(fd, resolved.host, O_RDWR | O_NOCTTY | O_CLOEXEC) : fd;
  return DosError::Ok;
}

DosError DosRead(DosFile& file, void* buffer, size_t size, size_t* got) {
  *got = 0;
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  NoteDosName(NameOf(file));
  bool shortTransfer = false;
  const DosError fault =
      file.faultsByRecord ? DosError::Ok : TakeDosFault(DosOp::Read, NameOf(file), &shortTransfer);
  if (shortTransfer) {
    size /= 2;
  } else if (fault != DosError::Ok) {
    return fault;
  }
  auto* bytes = static_cast<char*>(buffer);
  while (*got < size) {
    const ssize_t n = read(file.fd, bytes + *got, size - *got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FromErrno(DosOp::Read);
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
    // A device hands over what has arrived; only a disk file is read to the full count.
    if (file.device) break;
  }
  return DosError::Ok;
}

DosError DosWrite(DosFile& file, const void* buffer, size_t size, size_t* put) {
  *put = 0;
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  NoteDosName(NameOf(file));
  bool shortTransfer = false;
  const DosError fault =
      file.faultsByRecord ? DosError::Ok : TakeDosFault(DosOp::Write, NameOf(file), &shortTransfer);
  if (shortTransfer) {
    size /= 2;
  } else if (fault != DosError::Ok) {
    return fault;
  }
  if (file.device) return WriteWithinTimeout(file.fd, buffer, size, put);
  const DosError held = DosConfirmGuardingLock();
  if (held != DosError::Ok) return held;
  const auto* bytes = static_cast<const char*>(buffer);
  while (*put < size) {
    const ssize_t n = write(file.fd, bytes + *put, size - *put);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A full disk stores what fits and says so by the count alone.
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;
      return FromErrno(DosOp::Write);
    }
    if (n == 0) break;
    *put += static_cast<size_t>(n);
  }
  return DosError::Ok;
}

namespace {
void IgnoreSignal(int) {}
}  // namespace

void CatchFileSizeLimit() {
  // Caught, not ignored: a caught signal goes back to its default in a program started later.
  struct sigaction action {};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

DosError DosSeek(DosFile& file, int64_t offset) {
  const DosError check = CheckOpenFile(file, DosOp::Seek);
  if (check != DosError::Ok) return check;
  if (file.device) return DosError::Ok;
  if (lseek(file.fd, static_cast<off_t>(offset), SEEK_SET) < 0) return FromErrno(DosOp::Seek);
  return DosError::Ok;
}

DosError DosFileSize(DosFile& file, int64_t* size) {
  *size = 0;
  const DosError check = CheckOpenFile(file, DosOp::Size);
  if (check != DosError::Ok) return check;
  if (file.device) return DosError::Ok;
  // The end as the file server knows it: a seek to the end makes a network client ask for the
  // size (the SMB client by the open file, past what it remembers), where a look at the
  // attributes may be answered from a copy up to a second old. The position is kept.
  const off_t here = lseek(file.fd, 0, SEEK_CUR);
  const off_t end = here < 0 ? -1 : lseek(file.fd, 0, SEEK_END);
  if (end < 0 || lseek(file.fd, here, SEEK_SET) < 0) return FromErrno(DosOp::Size);
  *size = static_cast<int64_t>(end);
  return DosError::Ok;
}

DosError DosTruncate(DosFile& file, int64_t size) {
  const DosError check = CheckOpenFile(file, DosOp::Truncate);
  if (check != DosError::Ok) return check;
  if (file.device) return DosError::Ok;
  const DosError held = DosConfirmGuardingLock();
  if (held != DosError::Ok) return held;
  if (ftruncate(file.fd, static_cast<off_t>(size)) != 0) return FromErrno(DosOp::Truncate);
  return DosError::Ok;
}

DosError DosClose(DosFile& file) {
  if (!DosIsOpen(file)) return DosError::FileNotOpen;
  NoteDosName(NameOf(file));
  const DosError fault = TakeDosFault(DosOp::Close, NameOf(file));
  const int fd = file.fd;
  file.fd = -1;
  file.device = false;
  // The descriptor is gone even when the close fails (an injected fault included); EINTR is
  // not retried, since Linux has closed the descriptor by then.
  const int closed = close(fd);
  if (fault != DosError::Ok) return fault;
  if (closed != 0 && errno != EINTR) return FromErrno(DosOp::Close);
  return DosError::Ok;
}

DosError DosCommit(DosFile& file) {
  const DosError check = CheckOpenFile(file, DosOp::Commit);
  if (check != DosError::Ok) return check;
  if (file.device) return DosError::Ok;
  if (fsync(file.fd) != 0) return FromErrno(DosOp::Commit);
  return DosError::Ok;
}
