#include "platform/dos_folder_refresh.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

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
