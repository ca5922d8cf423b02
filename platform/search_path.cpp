/*
 * Walks a colon-separated list from left to right and stops at the first directory that holds the
 * program, so earlier directories win. Within a directory an exact match beats a case-blind one,
 * and both must pass the same executable check. A directory whose joined path would not fit the
 * fixed buffers is passed over.
 */
#include "platform/search_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// `directory`, '/' and `name` into `path`; false when that is longer than any host path can
// be, so that no such file exists.
bool JoinPath(std::string_view directory, std::string_view name, char (&path)[kHostPathMax]) {
  if (directory.size() + 1 + name.size() + 1 > kHostPathMax) return false;
  std::memcpy(path, directory.data(), directory.size());
  path[directory.size()] = '/';
  std::memcpy(path + directory.size() + 1, name.data(), name.size());
  path[directory.size() + 1 + name.size()] = '\0';
  return true;
}

bool IsExecutableEntry(const char* directory, const char* entryName) {
  char path[kHostPathMax];
  return JoinPath(directory, entryName, path) && IsExecutableFile(path);
}

// The program `name` in one directory of the list: exactly spelt, then case-blind.
bool FindInDirectory(std::string_view directory, std::string_view name, bool caseBlind,
                     char (&found)[kHostPathMax]) {
  if (JoinPath(directory, name, found) && IsExecutableFile(found)) return true;
  if (!caseBlind || directory.size() + 1 > kHostPathMax) return false;
  char terminated[kHostPathMax];
  std::memcpy(terminated, directory.data(), directory.size());
  terminated[directory.size()] = '\0';
  char match[256];
  return FindCaseBlindEntry(terminated, name, match, IsExecutableEntry) &&
         JoinPath(directory, match, found);
}

}  // namespace

bool IsExecutableFile(const char* hostPath) {
  // stat follows links, so a link to a program counts; the type check keeps out directories, whose
  // execute bit means search.
  struct stat info {};
  return stat(hostPath, &info) == 0 && S_ISREG(info.st_mode) && access(hostPath, X_OK) == 0;
}

bool FindOnSearchPath(std::string_view name, std::string_view searchPath, bool caseBlind,
                      char (&hostPath)[kHostPathMax]) {
  while (!searchPath.empty()) {
    const size_t colon = searchPath.find(':');
    const std::string_view directory = searchPath.substr(0, colon);
    // Without the npos case the last entry would repeat forever: npos + 1 wraps to 0 and substr
    // would give the whole list again.
    searchPath =
        colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
    if (directory.empty()) continue;
    // A failed try may leave a rejected path in this buffer, so the caller's hostPath is written
    // only on success.
    char found[kHostPathMax];
    if (FindInDirectory(directory, name, caseBlind, found)) {
      std::memcpy(hostPath, found, std::strlen(found) + 1);
      return true;
    }
  }
  return false;
}
