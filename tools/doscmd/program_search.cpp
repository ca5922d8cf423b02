#include "tools/doscmd/program_search.h"

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/search_path.h"

namespace {

bool IsPathName(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos ||
         (name.size() >= 2 && name[1] == ':');
}

}  // namespace

bool FindProgram(std::string_view name, std::string_view searchPath, std::string& hostPath) {
  if (name.empty()) return false;
  if (!IsPathName(name)) {
    char found[kHostPathMax];
    if (!FindOnSearchPath(name, searchPath, true, found)) return false;
    hostPath = found;
    return true;
  }
  ResolvedName resolved;
  if (ResolveDosName(name, resolved) != kDosOk) return false;
  if (resolved.kind != DosNameKind::File || !IsExecutableFile(resolved.host)) return false;
  hostPath = resolved.host;
  return true;
}
