#include "door/packet_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "door/door_state.h"
#include "door/drop_files.h"
#include "platform/counted_string.h"
#include "platform/dos_error.h"

namespace {

bool IsSeparator(char ch) {
  return ch == '/' || ch == '\\';
}

}  // namespace

bool WalkPacketFolders(const DoorOptions& options, std::string_view packetName, bool make,
                       int* missing, char (&deepest)[kHostPathMax]) {
  *missing = 0;
  const std::string_view node = options.node.empty() ? std::string_view(".") : options.node;
  std::snprintf(deepest, sizeof deepest, "%.*s", static_cast<int>(node.size()), node.data());
  if (!IsRelativeDosName(packetName)) return false;
  // The folders end at the last separator; each one is checked before the first is made.
  size_t end = packetName.size();
  while (end > 0 && !IsSeparator(packetName[end - 1])) --end;
  const std::string_view folders = packetName.substr(0, end);
  for (size_t start = 0; start < folders.size();) {
    size_t stop = start;
    while (stop < folders.size() && !IsSeparator(folders[stop])) ++stop;
    if (folders.substr(start, stop - start) == "..") return false;
    start = stop + 1;
  }
  for (size_t stop = 0; stop < folders.size(); ++stop) {
    if (!IsSeparator(folders[stop]) || stop == 0 || IsSeparator(folders[stop - 1])) continue;
    // Below a folder still to be made, every one is missing too.
    if (*missing > 0) {
      ++*missing;
      continue;
    }
    CountedString<255> name;
    ResolvedName host;
    // A name that does not resolve lies below no node folder, or past a drive not mapped.
    if (!NodeFileName(options, folders.substr(0, stop), name) ||
        ResolveDosName(name.View(), host) != DosError::Ok) {
      return false;
    }
    struct stat info {};
    const bool there = stat(host.host, &info) == 0;
    if (there && !S_ISDIR(info.st_mode)) return false;
    if (!there && !make) {
      ++*missing;
      continue;
    }
    if (!there && mkdir(host.host, 0777) != 0 && errno != EEXIST) return false;
    std::snprintf(deepest, sizeof deepest, "%s", host.host);
  }
  return true;
}

void MakePacketFolder(const DoorRun& run) {
  if (!run.packetFromOption || !run.packetNameWhole) return;
  int missing = 0;
  static char deepest[kHostPathMax];  // a host path; kept out of the stack
  (void)WalkPacketFolders(run.options, run.packetName.View(), true, &missing, deepest);
}
