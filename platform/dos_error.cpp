#include "platform/dos_error.h"

#include <cerrno>

namespace {

// What a failed call reports when its errno is not in the table: the closest DOS answer for
// that kind of call. A read or write that fails for an unknown reason is a device fault; a
// close is a bad handle; everything else is refused access, DOS's general "no".
int DefaultFor(DosOp op) {
  switch (op) {
    case DosOp::Read:
      return kDosReadFault;
    case DosOp::Write:
    case DosOp::Commit:
      return kDosWriteFault;
    case DosOp::Close:
      return kDosInvalidHandle;
    default:
      return kDosAccessDenied;
  }
}

struct ErrnoEntry {
  int errnoValue;
  int code;  // 0: depends on the operation, see ForOperation
};

// The one table from errno to DOS codes. Keep it in step with platform/README.md.
constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, kDosFileNotFound},       {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound}, {ELOOP, kDosPathNotFound},
    {EMFILE, kDosTooManyOpenFiles},   {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},       {EPERM, kDosAccessDenied},
    {EEXIST, kDosAccessDenied},       {EISDIR, kDosAccessDenied},
    {ETXTBSY, kDosAccessDenied},      {EBUSY, kDosAccessDenied},
    {ENOTEMPTY, kDosAccessDenied},    {EBADF, kDosInvalidHandle},
    {ENOMEM, kDosNotEnoughMemory},    {EXDEV, kDosNotSameDevice},
    {EINVAL, kDosInvalidFunction},    {EROFS, kDosWriteProtected},
    {ENXIO, kDosDriveNotReady},       {ENODEV, kDosDriveNotReady},
    {EAGAIN, kDosDriveNotReady},      {ENOSPC, kDosShortWrite},
    {EDQUOT, kDosShortWrite},         {EFBIG, kDosShortWrite},
    {ESPIPE, kDosSeekError},          {EIO, 0},
};

// EIO means a different fault for each direction: a device that cannot be opened is not
// ready, a failed read is a read fault, a failed write a write fault.
int ForOperation(DosOp op) {
  switch (op) {
    case DosOp::Open:
    case DosOp::Create:
      return kDosDriveNotReady;
    case DosOp::Read:
      return kDosReadFault;
    case DosOp::Write:
    case DosOp::Close:
    case DosOp::Commit:
      return kDosWriteFault;
    default:
      return kDosHardwareFailure;
  }
}

}  // namespace

int DosErrorFromErrno(int errnoValue, DosOp op) {
  for (const ErrnoEntry& entry : kErrnoTable) {
    if (entry.errnoValue == errnoValue) {
      return entry.code != 0 ? entry.code : ForOperation(op);
    }
  }
  return DefaultFor(op);
}
