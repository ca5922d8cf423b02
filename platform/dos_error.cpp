#include "platform/dos_error.h"

#include <cerrno>

namespace {

// What a failed call reports when its errno is not in the table: the closest DOS answer for
// that kind of call. A read or write that fails for an unknown reason is a device fault; a
// close is a bad handle; everything else is refused access, DOS's general "no".
DosError DefaultFor(DosOp op) {
  switch (op) {
    case DosOp::Read:
      return DosError::ReadFault;
    case DosOp::Write:
    case DosOp::Commit:
      return DosError::WriteFault;
    case DosOp::Close:
      return DosError::InvalidHandle;
    default:
      return DosError::AccessDenied;
  }
}

struct ErrnoEntry {
  int errnoValue;
  DosError code;  // DosError::Ok: depends on the operation, see ForOperation
};

// The one table from errno to DOS codes. Keep it in step with platform/README.md.
constexpr ErrnoEntry kErrnoTable[] = {
    {ENOENT, DosError::FileNotFound},       {ENOTDIR, DosError::PathNotFound},
    {ENAMETOOLONG, DosError::PathNotFound}, {ELOOP, DosError::PathNotFound},
    {EMFILE, DosError::TooManyOpenFiles},   {ENFILE, DosError::TooManyOpenFiles},
    {EACCES, DosError::AccessDenied},       {EPERM, DosError::AccessDenied},
    {EEXIST, DosError::AccessDenied},       {EISDIR, DosError::AccessDenied},
    {ETXTBSY, DosError::AccessDenied},      {EBUSY, DosError::AccessDenied},
    {ENOTEMPTY, DosError::AccessDenied},    {EBADF, DosError::InvalidHandle},
    {ENOMEM, DosError::NotEnoughMemory},    {EXDEV, DosError::NotSameDevice},
    {EINVAL, DosError::InvalidFunction},    {EROFS, DosError::WriteProtected},
    {ENXIO, DosError::DriveNotReady},       {ENODEV, DosError::DriveNotReady},
    {EAGAIN, DosError::DriveNotReady},      {ENOSPC, DosError::ShortWrite},
    {EDQUOT, DosError::ShortWrite},         {EFBIG, DosError::ShortWrite},
    {ESPIPE, DosError::SeekError},          {EIO, DosError::Ok},
};

// EIO means a different fault for each direction: a device that cannot be opened is not
// ready, a failed read is a read fault, a failed write a write fault.
DosError ForOperation(DosOp op) {
  switch (op) {
    case DosOp::Open:
    case DosOp::Create:
      return DosError::DriveNotReady;
    case DosOp::Read:
      return DosError::ReadFault;
    case DosOp::Write:
    case DosOp::Close:
    case DosOp::Commit:
      return DosError::WriteFault;
    default:
      return DosError::HardwareFailure;
  }
}

}  // namespace

DosError DosErrorFromErrno(int errnoValue, DosOp op) {
  for (const ErrnoEntry& entry : kErrnoTable) {
    if (entry.errnoValue == errnoValue) {
      return entry.code != DosError::Ok ? entry.code : ForOperation(op);
    }
  }
  return DefaultFor(op);
}
