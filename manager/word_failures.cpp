// The command words' report of a failure: one line that names the file and the cause.
#include "manager/word_failures.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/dos_failure_words.h"
#include "platform/system_log.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;  // the wake-up of a lock wait, say
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void NoticeListBusy() {
  Complain(kWordRefused, kFlagListName, " is in use; waiting for it");
}

}  // namespace

void NoticeWaitsOnStandardError() {
  SetFlagListWaitNotice(NoticeListBusy);
}

int Complain(int status, std::string_view a, std::string_view b, std::string_view c,
             std::string_view d, std::string_view e) {
  // Built whole and written at once, so that lines of several programs never mix.
  char line[256];
  size_t length = 0;
  for (std::string_view piece : {std::string_view("flagmgr: "), a, b, c, d, e}) {
    // Cut to the line; an empty piece may have no characters at all to copy from.
    const size_t n = std::min(piece.size(), sizeof line - 1 - length);
    if (n > 0) std::memcpy(line + length, piece.data(), n);
    length += n;
  }
  // A refusal or a failure reaches the system log too: a script's standard error may go to
  // nobody. A mistyped command line is the typist's to see.
  if (status == kWordRefused) {
    constexpr size_t kNamed = std::string_view("flagmgr: ").size();
    SystemLogLine(SystemLogLevel::Warning, std::string_view(line + kNamed, length - kNamed));
  }
  line[length++] = '\n';
  WriteStandardError(std::string_view(line, length));
  return status;
}

std::string_view FailureCause(DosError code, std::string_view dosName) {
  return DescribeDosFailure(code, dosName);
}

void ReportFailure(DosError code, std::string_view dosName) {
  Complain(kWordRefused, dosName, ": ", FailureCause(code, dosName));
}

bool ReportedFailure(DosError code, std::string_view dosName) {
  if (code != DosError::Ok) ReportFailure(code, dosName);
  return code != DosError::Ok;
}
