#include "tools/doscmd/program_search.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/dos_path.h"

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool SameNameCaseBlind(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// The case-blind match in one directory; of several, the smallest name in byte order, so
// the choice does not depend on the order in which the directory lists its entries.
bool FindCaseBlind(const std::string& dir, std::string_view name, std::string& found) {
  DIR* listing = opendir(dir.c_str());
  if (!listing) return false;
  std::string best;
  while (dirent* entry = readdir(listing)) {
    std::string_view entryName = entry->d_name;
    if (!SameNameCaseBlind(entryName, name)) continue;
    std::string candidate = dir + "/" + std::string(entryName);
    if (!IsExecutableFile(candidate)) continue;
    if (best.empty() || candidate < best) best = candidate;
  }
  closedir(listing);
  if (best.empty()) return false;
  found = best;
  return true;
}

bool IsPathName(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos ||
         (name.size() >= 2 && name[1] == ':');
}

}  // namespace

bool FindProgram(std::string_view name, std::string_view searchPath, std::string& hostPath) {
  if (name.empty()) return false;
  if (IsPathName(name)) {
    ResolvedName resolved;
    if (ResolveDosName(name, resolved) != kDosOk) return false;
    if (resolved.kind != DosNameKind::File || !IsExecutableFile(resolved.host)) return false;
    hostPath = resolved.host;
    return true;
  }
  while (!searchPath.empty()) {
    size_t colon = searchPath.find(':');
    std::string dir(searchPath.substr(0, colon));
    searchPath =
        colon == std::string_view::npos ? std::string_view{} : searchPath.substr(colon + 1);
    if (dir.empty()) continue;
    std::string exact = dir + "/" + std::string(name);
    if (IsExecutableFile(exact)) {
      hostPath = exact;
      return true;
    }
    if (FindCaseBlind(dir, name, hostPath)) return true;
  }
  return false;
}
