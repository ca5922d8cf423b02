#include "platform/search_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_path.h"

namespace {

bool FindCaseBlind(const std::string& dir, std::string_view name, std::string& found) {
  DIR* listing = opendir(dir.c_str());
  if (!listing) return false;
  std::string best;
  while (dirent* entry = readdir(listing)) {
    const std::string_view entryName = entry->d_name;
    if (!DosNamesEqual(entryName, name)) continue;
    std::string candidate = dir + "/" + std::string(entryName);
    if (!IsExecutableFile(candidate)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  closedir(listing);
  if (best.empty()) return false;
  found = best;
  return true;
}

}  // namespace

bool IsExecutableFile(const std::string& hostPath) {
  struct stat info {};
  return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(hostPath.c_str(), X_OK) == 0;
}

bool FindOnSearchPath(std::string_view name, std::string_view searchPath, bool caseBlind,
                      std::string& hostPath) {
  while (!searchPath.empty()) {
    const size_t colon = searchPath.find(':');
    const std::string dir(searchPath.substr(0, colon));
    searchPath =
        colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
    if (dir.empty()) continue;
    std::string exact = dir + "/" + std::string(name);
    if (IsExecutableFile(exact)) {
      hostPath = exact;
      return true;
    }
    if (caseBlind && FindCaseBlind(dir, name, hostPath)) return true;
  }
  return false;
}
