// Another program's hold on the list lock (byte 0 of TORVIK.LCK in the working directory),
// taken the way every program of ours takes it: an open-file-description lock of its own, which
// the program under test waits for even in the same process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include "shared/flaglist/flag_list_lock.h"

class OtherHolder {
 public:
  OtherHolder() {
    fd_ = open(kFlagListLockName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ok_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0;
  }
  ~OtherHolder() { Release(); }
  OtherHolder(const OtherHolder&) = delete;
  OtherHolder& operator=(const OtherHolder&) = delete;
  bool ok() const { return ok_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool ok_ = false;
};
