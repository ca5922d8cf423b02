// flagdoor --check, the settings the programs read without a word when they cannot take them:
// the variables of the local screen, the notice's wait and the caller's name, and whether
// COMSPEC is this system's interpreter at all.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "door/node_checks.h"
#include "platform/device_write.h"
#include "platform/dos_path.h"
#include "platform/terminal.h"
#include "shared/console/screen_charset.h"

namespace node_check {
namespace {

// The value of a variable that is set and not empty, or null.
const char* SetValue(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool OneOf(const char* value, std::initializer_list<const char*> words) {
  for (const char* word : words) {
    if (DosNamesEqual(value, word)) return true;
  }
  return false;
}

}  // namespace

void CheckVariables() {
  int timeoutMs = 0;
  if (const char* value = SetValue("TORVIK_WRITE_TIMEOUT");
      value && !WriteTimeoutFromText(value, &timeoutMs)) {
    Report("WARN",
           "TORVIK_WRITE_TIMEOUT=%s is not a number of seconds above 0 and up to 86400: the "
           "door waits 10 seconds; set it to a number such as 5 or 0.5",
           value);
  }
  if (const char* value = SetValue("TORVIK_CONSOLE"); value && !TurnsTerminalOff(value)) {
    Report("WARN",
           "TORVIK_CONSOLE=%s: only none is taken (in small letters); the local screen is drawn",
           value);
  }
  ScreenCharset charset = ScreenCharset::Ascii;
  if (const char* value = SetValue("TORVIK_CHARSET");
      value && !ScreenCharsetNamed(value, &charset)) {
    Report("WARN",
           "TORVIK_CHARSET=%s is none of utf8, ascii or cp437: the locale chooses the local "
           "screen's characters",
           value);
  }
  if (const char* value = SetValue("TORVIK_CALLER"); value && !OneOf(value, {"handle", "real"})) {
    Report("WARN", "TORVIK_CALLER=%s is neither handle nor real: the handle is the caller's name",
           value);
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
