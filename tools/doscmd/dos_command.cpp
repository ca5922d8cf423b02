#include "tools/doscmd/dos_command.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device_write.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/process.h"
#include "tools/doscmd/command_line.h"
#include "tools/doscmd/program_search.h"

extern char** environ;

namespace {

void Complain(const char* message) {
  std::fprintf(stderr, "%s\n", message);
}

// Opens one redirection target and puts it in place of standard input or output.
bool ApplyRedirection(const Redirection& redirection) {
  DosFile file;
  DosError result = DosError::Ok;
  switch (redirection.kind) {
    case RedirectKind::Input:
      result = DosOpen(file, redirection.target, DosAccess::Read);
      break;
    case RedirectKind::Output:
      result = DosCreate(file, redirection.target);
      break;
    case RedirectKind::Append:
      result = DosOpen(file, redirection.target, DosAccess::Write);
      if (result == DosError::FileNotFound) result = DosCreate(file, redirection.target);
      if (result == DosError::Ok && !file.device) {
        int64_t size = 0;
        result = DosFileSize(file, &size);
        if (result == DosError::Ok) result = DosSeek(file, size);
      }
      break;
  }
  if (result != DosError::Ok) {
    if (DosIsOpen(file)) (void)DosClose(file);  // the failure to report is the one above
    Complain(redirection.kind == RedirectKind::Input ? "File not found" : "File creation error");
    return false;
  }
  const bool input = redirection.kind == RedirectKind::Input;
  bool placed = dup2(file.fd, input ? STDIN_FILENO : STDOUT_FILENO) >= 0;
  const DosError closed = DosClose(file);
  // An input is only read: its close loses nothing. An output is to be written, and a close
  // that fails is a failure of that file like any other.
  if (!input && closed != DosError::Ok) placed = false;
  if (!placed) Complain("File creation error");
  return placed;
}

// A line that takes nothing (a caller's side nobody reads) holds the write only for the device
// write timeout; the text is then lost and the command fails.
bool WriteAll(const std::string& bytes) {
  size_t put = 0;
  return WriteWithinTimeout(STDOUT_FILENO, bytes.data(), bytes.size(), &put) == DosError::Ok;
}

int Echo(EchoForm form, const std::string& text) {
  if (form == EchoForm::Silent) return 0;
  std::string line = form == EchoForm::State ? std::string("ECHO is on") : text;
  line += "\r\n";
  if (WriteAll(line)) return 0;
  Complain("Write fault error writing device");
  return 1;
}

int RunProgramCommand(std::string_view command) {
  std::vector<std::string> words = SplitArguments(command);
  if (words.empty()) return 0;
  const char* searchPath = std::getenv("PATH");
  std::string hostPath;
  if (!FindProgram(words[0], searchPath ? searchPath : "", hostPath)) {
    Complain("Bad command or file name");
    return 1;
  }
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Nothing is left to do after the program, so it takes this process's place: its status is
  // the interpreter's, and no second process is started and waited for.
  std::fflush(nullptr);
  ReplaceProcess(hostPath.c_str(), argv.data(), environ);
  Complain("Bad command or file name");
  return 1;
}

}  // namespace

int RunDosCommand(std::string_view command) {
  CommandLine line;
  std::string error;
  if (!SplitRedirections(command, line, error)) {
    Complain(error.c_str());
    return 1;
  }
  for (const Redirection& redirection : line.redirections) {
    if (!ApplyRedirection(redirection)) return 1;
  }
  std::string_view rest = line.text;
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  std::string text;
  EchoForm form = ParseEcho(rest, text);
  if (form != EchoForm::NotEcho) return Echo(form, text);
  return RunProgramCommand(rest);
}
