#include "door/caller_notices.h"

#include <string_view>

#include "door/door_state.h"
#include "door/run_command.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"

namespace {

// The echo goes to the port by redirection: the tail ends with the port's name. A tail the
// loader would cut (a port file deep in a node's folder) would name another file: not sent.
void SendNotice(const DoorRun& run, std::string_view command) {
  CountedString<255> tail;
  tail.Assign(command);
  tail.Append(run.portTarget);
  if (tail.Length() > kCommandTailLimit) return;
  RunCommand(tail);
}

// The cause names the device the port stands for, so that the sysop sees which TORVIK_COMn
// to set.
void ReportPortMissing(const DoorRun& run, DosError code) {
  static char host[kHostPathMax];  // a host path; kept out of the stack
  const bool device = DosDeviceHost(run.portTarget.View(), host, sizeof host);
  ShowWarning(
      {"Com Port not available!"}, run.portName.View(),
      {"port not available (", device ? host : run.portTarget.View(), ": ",
       DescribeDosFailure(code, run.portTarget.View()), "); the caller's notice was skipped"});
}

// Opens PortFile the way a file is created: a device is opened as it is, and a name that is no
// device becomes an empty file of that name, which then passes the test. The DOS code of the
// open in `opened`; a failed close of the earlier open is returned with its place.
IoResult OpenPortFile(DoorRun& run, DosError& opened) {
  opened = DosError::Ok;
  if (DosIsOpen(run.portFile.file)) {
    if (const IoResult io = WithCallSite(TextClose(run.portFile)); io.Failed()) return io;
  }
  opened = TextCreate(run.portFile, run.portTarget.View());
  return {};
}

// Opens the port and sends the pair of notices when it opens; otherwise says it is missing.
IoResult SendNoticePair(DoorRun& run, std::string_view first, std::string_view second) {
  if (run.callerChannel == CallerLine::Local) return {};
  DosError opened = DosError::Ok;
  if (const IoResult io = OpenPortFile(run, opened); io.Failed()) return io;
  if (opened != DosError::Ok) {
    ReportPortMissing(run, opened);
    return {};
  }
  SendNotice(run, first);
  SendNotice(run, second);
  return {};
}

}  // namespace

IoResult SendOpeningNotices(DoorRun& run) {
  return SendNoticePair(run, "/c echo .> ", "/c echo *** TORVIK Checking for File Flags. . . > ");
}

IoResult SendClosingNotices(DoorRun& run) {
  return SendNoticePair(run, "/c echo *** TORVIK Done! > ", "/c echo .> ");
}

IoResult SendFlagFoundNotice(const DoorRun& run) {
  if (run.callerChannel == CallerLine::Local) return {};
  DosFile port;
  if (const DosError code = DosOpen(port, run.portTarget.View(), DosAccess::Read);
      code != DosError::Ok) {
    ReportPortMissing(run, code);
    return {};
  }
  if (const IoResult io = WithCallSite(DosClose(port)); io.Failed()) return io;
  // No blank between ">" and the port's name in this one.
  SendNotice(run, "/c @echo *** File Flag Found! >");
  return {};
}
