#include "platform/dos_folder_refresh.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/dos_error.h"
#include "platform/dos_fault.h"

DosError DosRefreshWorkingDirectory() {
  // AT_STATX_FORCE_SYNC makes an NFS client fetch the attributes (GETATTR) even when its cached
  // ones are still within their time; a changed change attribute of a directory then makes
  // every cached name below it be looked up again. The fields asked for are ones that it
  // revalidates: a mask of only the inode number would be answered from the cache.
  // A test may make the look fail, as a server that stops answering would.
  const DosError fault = TakeDosFault(DosOp::Find, ".");
  if (fault != DosError::Ok) return fault;
  struct statx folder {};
  if (statx(AT_FDCWD, ".", AT_STATX_FORCE_SYNC, STATX_CTIME | STATX_MTIME, &folder) != 0) {
    return DosErrorFromErrno(errno, DosOp::Find);
  }
  return DosError::Ok;
}

void DosRefreshName(const char* host) {
  // The Linux cifs client takes AT_STATX_FORCE_SYNC as the order to ask the server for the name
  // even while it holds the file under a lease; the answer (missing, or another file) marks the
  // name for a fresh look-up.
  struct statx name {};
  (void)statx(AT_FDCWD, host, AT_STATX_FORCE_SYNC | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO,
              &name);
}

namespace {

DosShareKind KindOf(const struct statfs& where) {
  constexpr long kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42;
  const auto type = static_cast<long>(where.f_type);
  if (type == kNfs) return DosShareKind::Nfs;
  if (type == kSmb || type == kCifs || type == kSmb2) return DosShareKind::Smb;
  return DosShareKind::Local;
}

}  // namespace

DosShareKind DosShareKindOf(int fd) {
  struct statfs where {};
  return fstatfs(fd, &where) == 0 ? KindOf(where) : DosShareKind::Local;
}

DosShareKind DosShareKindOfWorkingDirectory() {
  struct statfs where {};
  return statfs(".", &where) == 0 ? KindOf(where) : DosShareKind::Local;
}

bool DosForgetCachedCopy(int fd, bool readable) {
  if (DosShareKindOf(fd) != DosShareKind::Smb) return false;
  // The Linux cifs client, asked for a byte-range lock on a file it may only read from its
  // cache (a read lease without write caching), first throws its cached pages away and stops
  // caching the file ("no oplock") until it opens it anew, and from then on does not keep the
  // file open after its close. Without this, a lease whose break the server has sent but the
  // client not yet handled lets a program that has just taken the list lock read the list, and
  // its size, as they were before another machine's append, and append over that machine's
  // records; and a closed list kept open on the server is used again by its name after
  // another machine has renamed a new list over it. The byte lies far past any data, and is
  // one of this program's own, so that it conflicts with nobody: whether the server grants it
  // does not matter, the client has let go of its copy before it asks. It is let go at once.
  const int64_t byte = (int64_t{1} << 62) + getpid();
  struct flock lock {};
  lock.l_type = readable ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return true;
  lock.l_type = F_UNLCK;
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0 && errno == EINTR) {
  }
  return true;
}
