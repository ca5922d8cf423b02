#include "door/run_command.h"

#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_path.h"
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

std::string_view FindEnvironmentValue(std::string_view name) {
  CountedString<32> key;
  key.Assign(name.substr(0, 31));
  key.UpperCase();
  key.Append('=');
  const size_t keyLength = static_cast<size_t>(key.Length());
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, key.chars, keyLength) == 0) return *entry + keyLength;
  }
  return "";  // empty, but never a null pointer for the copies made of it
}

ProcessResult RunCommand(const CountedString<255>& tail) {
  // The interpreter's path is used whole or not at all: cut short, it could name another
  // program, which would then be taken for the interpreter.
  const std::string_view comspec = FindEnvironmentValue("comspec");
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
  if (ResolveDosName(std::string_view(path, pathLength), InterpreterHost) != kDosOk) {
    return ProcessResult{};
  }

  // The child prints into the local console; the terminal must show everything before it.
  ConsoleIoFlush();
  char* argv[] = {path, tailText, nullptr};
  ChildScreen screen;
  return RunProgram(InterpreterHost.host, argv, environ, ShowChildOutput, &screen);
}
