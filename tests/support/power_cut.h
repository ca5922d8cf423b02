// What a power cut leaves of one folder, read from the flushes a traced run asked for
// (tests/support/file_op_tracer.h): what was flushed survives, what was not may be lost.
// Two readings of that, the two ends of what a file system may keep:
//   - flushes only: the names the folder's last flush put on the disk, each with the bytes
//     of its file's last flush;
//   - names in order: every rename, link and unlink made so far on the disk (a journal that
//     commits them in order, as any flush of any file commits it), each file with the bytes
//     of its last flush.
// In both, a file written since the run began and never flushed holds what it held before
// (nothing, for a file the run made).
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <tuple>

#include "tests/support/file_op_tracer.h"

class PowerCut {
 public:
  // Takes the folder as it stands as the state on the disk before the run.
  explicit PowerCut(const std::string& folder);
  // For RunTraced's onFlush: keeps what the flush puts on the disk.
  void Flushed(const FlushSeen& flush);
  // The folder's files (name -> bytes) after a cut now, under each reading.
  std::map<std::string, std::string> FlushesOnly() const;
  std::map<std::string, std::string> NamesInOrder() const;

 private:
  // A file: its device and inode, and its birth time, so that an inode number used again
  // is another file.
  using FileKey = std::tuple<dev_t, ino_t, long long, long long>;
  std::map<std::string, FileKey> Names() const;
  std::string BytesOf(const FileKey& key) const;

  std::string folder_;
  std::map<std::string, FileKey> flushedNames_;  // the folder's entries at its last flush
  std::map<FileKey, std::string> initial_;       // each file's bytes before the run
  std::map<FileKey, std::string> flushed_;       // each file's bytes at its last flush
};

// Writes `files` into the working directory.
void LayDown(const std::map<std::string, std::string>& files);
