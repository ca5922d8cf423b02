// flagdoor --check, the settings the programs read without a word when they cannot take them
// (the table of shared/settings: the local screen, the notice's wait, the caller's name), and
// whether COMSPEC is this system's interpreter at all.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "door/check/node_checks.h"
#include "shared/settings/settings_table.h"

namespace node_check {

void CheckVariables() {
  for (const Setting& setting : Settings()) {
    if ((setting.readers & kReadByDoor) == 0) continue;
    if (const char* value = ValueNotTaken(setting)) {
      Report("WARN", "%s=%s%s%s", setting.variable, value, setting.notTaken, setting.instead);
    }
  }
}

bool LooksLikeDoscmd(const char* hostPath) {
  // doscmd's usage line is in its image; any other program's is not. Read, never run.
  constexpr std::string_view kMark = "Usage: doscmd /c";
  const int fd = open(hostPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  size_t kept = 0;
  bool found = false;
  for (ssize_t got; !found && (got = read(fd, buffer + kept, sizeof buffer - kept)) > 0;) {
    const size_t have = kept + static_cast<size_t>(got);
    found = std::string_view(buffer, have).find(kMark) != std::string_view::npos;
    // The mark may straddle two reads: the tail of this one starts the next.
    kept = have < kMark.size() ? have : kMark.size() - 1;
    std::memmove(buffer, buffer + have - kept, kept);
  }
  close(fd);
  return found;
}

}  // namespace node_check
