// Writes a file whole and flushes it to the disk. A benchmark sets up its files this way, as
// the last delivery or compaction left them: on the disk already, so that no timed flush
// also carries bytes the set-up wrote.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

inline void WriteFlushedFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) break;
    done += static_cast<size_t>(wrote);
  }
  const bool flushed = done == bytes.size() && fsync(fd) == 0;
  close(fd);
  if (!flushed) throw std::runtime_error("cannot write " + path);
}

// Waits until everything written or removed on the file system of `dir` is on the disk.
inline void SettleDisk(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || syncfs(fd) != 0) throw std::runtime_error("cannot flush the disk of " + dir);
  close(fd);
}
