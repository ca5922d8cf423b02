// The read-only attribute of a DOS file is the owner write bit of the Linux file; the kernel
// lets root write anyway, so dos_file.cpp and dos_file_names.cpp check it themselves.
#pragma once

#include <sys/stat.h>

inline bool ReadOnlyMode(mode_t mode) {
  return (mode & S_IWUSR) == 0;
}
