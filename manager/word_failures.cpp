// The command words' report of a failure: the run-time error turned into one line that names
// the file and the cause, after an append under way has been cut back.
#include "manager/word_failures.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "manager/flag_append.h"
#include "platform/dos_error.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

char FileInHand[81] = "TORVIK.LST";

void WriteStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;  // the wake-up of a lock wait, say
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

// Cuts the list back to the `start` records it held before the append, so that neither a piece
// of a record nor a piece of a group stays; false when that fails too.
bool CutBackAppend(int start) {
  DosFile list;
  if (DosOpen(list, kFlagListName, DosAccess::ReadWrite) != kDosOk) return false;
  const int code =
      DosTruncate(list, static_cast<int64_t>(start) * static_cast<int64_t>(kFlagRecordSize));
  return DosClose(list) == kDosOk && code == kDosOk;
}

// Called in place of the run-time error report. The lock, if held, goes with the process.
void ReportRunError(int status, bool runError, uint32_t /*location*/) {
  if (!runError) return;  // an orderly end goes on as usual
  const int appendStart = FlagAppendStart();
  const bool cutBack = appendStart < 0 || CutBackAppend(appendStart);
  Complain(kWordRefused, FileInHand, ": ", FailureCause(status, FileInHand),
           cutBack ? "" : " (the records added so far stay)");
  _exit(kWordRefused);
}

void NoticeListBusy() {
  Complain(kWordRefused, kFlagListName, " is in use; waiting for it");
}

}  // namespace

void ReportFailuresOnStandardError() {
  SetProgramExitHook(ReportRunError);
  SetFlagListWaitNotice(NoticeListBusy);
}

void SetFileInHand(std::string_view dosName) {
  const size_t n = std::min(dosName.size(), sizeof FileInHand - 1);
  if (n > 0) std::memcpy(FileInHand, dosName.data(), n);
  FileInHand[n] = '\0';
}

int Complain(int status, std::string_view a, std::string_view b, std::string_view c,
             std::string_view d) {
  // Built whole and written at once, so that lines of several programs never mix.
  char line[256];
  size_t length = 0;
  for (std::string_view piece : {std::string_view("flagmgr: "), a, b, c, d}) {
    // Cut to the line; an empty piece may have no characters at all to copy from.
    const size_t n = std::min(piece.size(), sizeof line - 1 - length);
    if (n > 0) std::memcpy(line + length, piece.data(), n);
    length += n;
  }
  line[length++] = '\n';
  WriteStandardError(std::string_view(line, length));
  return status;
}

std::string_view FailureCause(int code, std::string_view dosName) {
  return DescribeDosFailure(code, dosName);
}
