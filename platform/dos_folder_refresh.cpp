#include "platform/dos_folder_refresh.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_error.h"

DosError DosRefreshWorkingDirectory() {
  // AT_STATX_FORCE_SYNC makes an NFS client fetch the attributes (GETATTR) even when its cached
  // ones are still within their time; a changed change attribute of a directory then makes
  // every cached name below it be looked up again. The fields asked for are ones that it
  // revalidates: a mask of only the inode number would be answered from the cache.
  struct statx folder {};
  if (statx(AT_FDCWD, ".", AT_STATX_FORCE_SYNC, STATX_CTIME | STATX_MTIME, &folder) != 0) {
    return DosErrorFromErrno(errno, DosOp::Find);
  }
  return DosError::Ok;
}
