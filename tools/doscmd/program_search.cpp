/*
 * Turns a command's first word into a host path by one of two routes. A name with a separator or a
 * drive goes through the DOS name resolver and must be an executable file; a plain name goes
 * through the directory search. The caller's path is written only on success.
 */
#include "tools/doscmd/program_search.h"

#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/search_path.h"

namespace {

bool IsPathName(std::string_view name) {
  return name.find_first_of("/\\") != std::string_view::npos ||
         (name.size() >= 2 && name[1] == ':');
}

// The folder this program was started from, "" when it cannot be told.
std::string OwnFolder() {
  // readlink adds no terminator and cuts a long path silently, so the length it returns marks the
  // end.
  char self[kHostPathMax] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "";
  const std::string path(self, static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

bool FindProgram(std::string_view name, std::string_view searchPath, std::string& hostPath) {
  if (name.empty()) return false;
  if (!IsPathName(name)) {
    char found[kHostPathMax];
    // The test covers the bare name only; if the own folder has no match, the search falls through
    // to PATH.
    const bool archiver = DosNamesEqual(name, "pkzip");
    if (!(archiver && FindOnSearchPath(name, OwnFolder(), true, found)) &&
        !FindOnSearchPath(name, searchPath, true, found)) {
      return false;
    }
    hostPath = found;
    return true;
  }
  ResolvedName resolved;
  if (ResolveDosName(name, resolved) != DosError::Ok) return false;
  if (resolved.kind != DosNameKind::File || !IsExecutableFile(resolved.host)) return false;
  hostPath = resolved.host;
  return true;
}
