/*
 * Finds the latest entry stamp in a ZIP archive by reading only its tail and central directory.
 * NewestEntryTime opens the file, has CentralDirectory locate and load the directory, then walks
 * its records and converts the largest stamp with FromDosTime. The descriptor is closed before the
 * walk, which works on the loaded bytes alone.
 */
#include "tools/pkzip/newest_entry_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kLongestComment = 0xffff;

// Builds the value from the last byte down, so 50 4b 05 06 gives 0x06054b50 on a host of any byte
// order. A count above 4 would overflow the result.
uint32_t Little(const unsigned char* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

bool ReadAt(int fd, std::vector<unsigned char>& bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got =
        pread(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    // Zero means the file ended early, so a partly filled buffer counts as failure.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// The central directory's bytes, found through the end record in the archive's last bytes
// (after it only its comment, of at most 65535 bytes).
bool CentralDirectory(int fd, std::vector<unsigned char>& directory) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(kEndSize)) return false;
  const auto size = static_cast<size_t>(info.st_size);
  const size_t tailSize = size < kEndSize + kLongestComment ? size : kEndSize + kLongestComment;
  std::vector<unsigned char> tail(tailSize);
  if (!ReadAt(fd, tail, static_cast<off_t>(size - tailSize))) return false;
  // Searches backwards from the last place where a whole end record fits; a 22-byte file gives
  // just position 0.
  for (size_t at = tailSize - kEndSize + 1; at-- > 0;) {
    const unsigned char* end = tail.data() + at;
    if (Little(end, 4) != kEndSignature) continue;
    const uint32_t length = Little(end + 12, 4), offset = Little(end + 16, 4);
    // The sum is taken in 64 bits so it cannot wrap, and it bounds length by the file size before
    // the resize.
    if (offset == 0xffffffff || static_cast<uint64_t>(offset) + length > size) return false;
    directory.resize(length);
    return ReadAt(fd, directory, offset);
  }
  return false;
}

time_t FromDosTime(uint32_t stamp) {
  const uint32_t date = stamp >> 16, time = stamp & 0xffff;
  std::tm local{};
  // DOS years count from 1980 and tm_year from 1900: date 0x5a21 gives 45 + 80 = 125, January 1,
  // 2025.
  local.tm_year = static_cast<int>(date >> 9) + 80;
  local.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
  local.tm_mday = static_cast<int>(date & 31);
  local.tm_hour = static_cast<int>(time >> 11);
  local.tm_min = static_cast<int>((time >> 5) & 63);
  local.tm_sec = static_cast<int>(time & 31) * 2;
  // Lets mktime decide whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

bool NewestEntryTime(const std::string& hostPath, time_t& newest) {
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<unsigned char> directory;
  const bool read = CentralDirectory(fd, directory);
  close(fd);
  if (!read) return false;
  // The date in the high half and the time in the low one order the stamps as times.
  uint32_t latest = 0;
  bool any = false;
  for (size_t at = 0; at + kEntrySize <= directory.size();) {
    const unsigned char* entry = directory.data() + at;
    if (Little(entry, 4) != kEntrySignature) break;
    const uint32_t stamp = Little(entry + 14, 2) << 16 | Little(entry + 12, 2);
    if (!any || stamp > latest) latest = stamp;
    any = true;
    // Name, extra field and comment follow the fixed part: lengths 8, 24 and 0 move on by 78
    // bytes.
    at += kEntrySize + Little(entry + 28, 2) + Little(entry + 30, 2) + Little(entry + 32, 2);
  }
  if (any) newest = FromDosTime(latest);
  return any;
}
