#include "shared/console/screen_warning.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

#include "platform/counted_string.h"
#include "platform/dos_failure_words.h"
#include "platform/program_end.h"
#include "platform/system_log.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "shared/console/cp437.h"

namespace {

const char* CopyingFor = nullptr;  // the program's name once it asked for the copies

// The child's line being printed, and the last whole one.
CountedString<120> ChildLine;
CountedString<120> LastLine;

bool Copying() {
  return CopyingFor != nullptr && !ConsoleIoHasTerminal();
}

// One line for standard error, built whole and written at once, so that lines of several
// programs never mix in the log. The system log gets it without the program's name, which
// the log keeps apart.
struct ErrorLine {
  char bytes[512];
  size_t length = 0;
  size_t named = 0;  // the length of "PROGRAM: "

  void Put(char ch) {
    if (length < sizeof bytes - 1) bytes[length++] = ch;
  }
  // Plain text; a control byte would break the line, so it becomes a blank.
  void PutText(std::string_view text) {
    for (const char ch : text) Put(static_cast<uint8_t>(ch) < 32 ? ' ' : ch);
  }
  // Code page 437 text as UTF-8, control bytes as their glyphs, as the screen shows them.
  void PutScreenText(std::string_view text) {
    for (const char ch : text) {
      char utf8[4];
      const size_t n = Cp437ToUtf8(static_cast<uint8_t>(ch), utf8);
      for (size_t i = 0; i < n; ++i) Put(utf8[i]);
    }
  }
  void Write(SystemLogLevel level) {
    SystemLogLine(level, std::string_view(bytes + named, length - named));
    if (!Copying()) return;
    bytes[length++] = '\n';
    size_t done = 0;
    while (done < length) {
      const ssize_t n = write(STDERR_FILENO, bytes + done, length - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a log that cannot be written loses the line; the run goes on
      done += static_cast<size_t>(n);
    }
  }
};

void StartLine(ErrorLine& line, std::string_view file) {
  if (CopyingFor != nullptr) {
    line.PutText(CopyingFor);
    line.PutText(": ");
  }
  line.named = line.length;
  if (!file.empty()) {
    line.PutScreenText(file);
    line.PutText(": ");
  }
}

// NoteBeforeRunError's line, "FILE: CAUSE"; empty when none is set.
CountedString<250> RunErrorNote;

// The run-time error report, copied: the file the failed operation worked on, the cause in
// words, and the report line itself.
void CopyRunError(DosError code, const char* report) {
  if (!RunErrorNote.Empty()) {
    ErrorLine note;
    StartLine(note, {});
    note.PutScreenText(RunErrorNote.View());
    note.Write(SystemLogLevel::Warning);
  }
  const std::string_view file = LastDosName();
  ErrorLine line;
  StartLine(line, file);
  line.PutText(DescribeDosFailure(code, file));
  line.PutText(" (");
  line.PutText(report);
  line.PutText(")");
  line.Write(SystemLogLevel::Error);
}

}  // namespace

void CopyWarningsToStandardError(const char* program) {
  CopyingFor = program;
  SetRunErrorCopy(CopyRunError);
}

void SendWarningsToSystemLog(const char* program) {
  StartSystemLog(program);
  SetRunErrorCopy(CopyRunError);
}

void ShowWarning(std::initializer_list<std::string_view> screenText, std::string_view file,
                 std::initializer_list<std::string_view> cause, bool bell) {
  for (const std::string_view piece : screenText) WriteText(piece);
  if (bell) Bell();
  EndLine();
  ErrorLine line;
  StartLine(line, file);
  for (const std::string_view piece : cause) line.PutText(piece);
  line.Write(SystemLogLevel::Warning);
}

void NoteBeforeRunError(std::initializer_list<std::string_view> line) {
  RunErrorNote.Clear();
  for (const std::string_view piece : line) RunErrorNote.Append(piece);
}

void NoteChildOutput(std::string_view text) {
  for (const char ch : text) {
    if (ch != '\r' && ch != '\n') {
      ChildLine.Append(ch);
    } else if (!ChildLine.Empty()) {
      LastLine.Assign(ChildLine);
      ChildLine.Clear();
    }
  }
}

std::string_view LastChildLine() {
  return ChildLine.Empty() ? LastLine.View() : ChildLine.View();
}

void ForgetChildOutput() {
  ChildLine.Clear();
  LastLine.Clear();
}
