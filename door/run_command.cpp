#include "door/run_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/search_path.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"

extern char** environ;

namespace {

// The interpreter's output on the local screen: a lone LF ends the line as CR LF would, since
// a Linux program ends its lines with LF alone.
struct ChildScreen {
  bool afterCarriageReturn = false;
};

void ShowChildOutput(const char* bytes, size_t size, void* context) {
  auto* screen = static_cast<ChildScreen*>(context);
  for (size_t i = 0; i < size; ++i) {
    const char ch = bytes[i];
    if (ch == '\n' && !screen->afterCarriageReturn) {
      WriteChildOutput("\r\n");
    } else {
      WriteChildOutput(std::string_view(&ch, 1));
    }
    screen->afterCarriageReturn = ch == '\r';
  }
}

// Large enough for a host path; kept out of the stack.
ResolvedName InterpreterHost;

}  // namespace

const char* FindEnvironmentEntry(std::string_view name) {
  CountedString<32> key;
  key.Assign(name.substr(0, 31));
  key.UpperCase();
  key.Append('=');
  const size_t keyLength = static_cast<size_t>(key.Length());
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, key.chars, keyLength) == 0) return *entry + keyLength;
  }
  return nullptr;
}

std::string_view FindEnvironmentValue(std::string_view name) {
  const char* value = FindEnvironmentEntry(name);
  return value != nullptr ? value : "";  // empty, but never a null pointer for the copies
}

std::string_view InstalledInterpreter() {
  static char found[kInterpreterPathLimit + 1];
  static bool looked = false;
  if (looked) return found;
  looked = true;
  char self[kInterpreterPathLimit + 1] = {};
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof self) - 1) return found;
  char* slash = std::strrchr(self, '/');
  if (slash == nullptr) return found;
  *slash = '\0';
  // From PREFIX/bin to PREFIX/libexec/torvik, then the door's own folder.
  const char* const places[] = {"/../libexec/torvik/doscmd", "/doscmd"};
  for (const char* place : places) {
    char candidate[kInterpreterPathLimit + 1];
    const int written = std::snprintf(candidate, sizeof candidate, "%s%s", self, place);
    if (written <= 0 || written >= static_cast<int>(sizeof candidate)) continue;
    char resolved[kHostPathMax];
    if (realpath(candidate, resolved) == nullptr || !IsExecutableFile(resolved)) continue;
    if (std::strlen(resolved) > static_cast<size_t>(kInterpreterPathLimit)) continue;
    std::strcpy(found, resolved);
    break;
  }
  return found;
}

std::string_view InterpreterPath() {
  // A COMSPEC that is there, empty too, is used as it stands: an empty one starts nothing.
  const char* comspec = FindEnvironmentEntry("comspec");
  return comspec != nullptr ? comspec : InstalledInterpreter();
}

ProcessResult RunCommand(const CountedString<255>& tail) {
  // The interpreter's path is used whole or not at all: cut short, it could name another
  // program, which would then be taken for the interpreter.
  const std::string_view comspec = InterpreterPath();
  // An empty COMSPEC names no program; nothing can start.
  if (comspec.empty() || comspec.size() > static_cast<size_t>(kInterpreterPathLimit)) {
    return ProcessResult{};
  }
  char path[kInterpreterPathLimit + 1] = {};
  const size_t pathLength = comspec.size();
  std::memcpy(path, comspec.data(), pathLength);

  char tailText[kCommandTailLimit + 1] = {};
  const size_t tailLength =
      static_cast<size_t>(tail.Length() < kCommandTailLimit ? tail.Length() : kCommandTailLimit);
  std::memcpy(tailText, tail.chars, tailLength);

  // The path is used as given: the exact name comes first in the resolution, so a Linux path
  // works unchanged, and a DOS-style name still finds its file case-blind.
  if (ResolveDosName(std::string_view(path, pathLength), InterpreterHost) != DosError::Ok) {
    return ProcessResult{};
  }

  // The child prints into the local console; the terminal must show everything before it.
  ConsoleIoFlush();
  char* argv[] = {path, tailText, nullptr};
  ChildScreen screen;
  return RunProgram(InterpreterHost.host, argv, environ, ShowChildOutput, &screen);
}
