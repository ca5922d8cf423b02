#include "door/node_port_files.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "door/door_state.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"

namespace {

bool IsRelativePath(std::string_view path) {
  return !path.empty() && path.front() != '/' && !path.starts_with("tcp:") && path != "stdio";
}

// `path` inside the node's folder `node`, into `out`; false when it would not fit whole.
bool InNode(const char* node, std::string_view path, char* out, size_t capacity) {
  const int n =
      std::snprintf(out, capacity, "%s/%.*s", node, static_cast<int>(path.size()), path.data());
  return n > 0 && static_cast<size_t>(n) < capacity;
}

}  // namespace

void PutPortFilesInNode(DoorOptions& options) {
  if (options.node.empty()) return;
  static ResolvedName node;  // a host path; kept out of the stack
  if (ResolveDosName(options.node, node) != DosError::Ok || node.kind != DosNameKind::File) return;
  // The entries live as long as the program: the environment keeps pointers to them.
  static char entries[4][kHostPathMax + 16];
  for (int port = 1; port <= 4; ++port) {
    char variable[] = "TORVIK_COMn";
    variable[sizeof variable - 2] = static_cast<char>('0' + port);
    const char* value = std::getenv(variable);
    if (value == nullptr || !IsRelativePath(value)) continue;
    char* entry = entries[port - 1];
    const auto named =
        static_cast<size_t>(std::snprintf(entry, sizeof entries[0], "%s=", variable));
    if (InNode(node.host, value, entry + named, sizeof entries[0] - named)) {
      (void)SetEnvironmentEntry(entry);
    }
  }
  static char option[kHostPathMax];
  if (IsRelativePath(options.port) && InNode(node.host, options.port, option, sizeof option)) {
    options.port = option;
  }
}
