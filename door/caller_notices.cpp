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
void SendNotice(std::string_view command) {
  CountedString<255> tail;
  tail.Assign(command);
  tail.Append(PortTarget);
  if (tail.Length() > kCommandTailLimit) return;
  RunCommand(tail);
}

// The cause names the device the port stands for, so that the sysop sees which TORVIK_COMn
// to set.
void ReportPortMissing(DosError code) {
  static char host[kHostPathMax];  // a host path; kept out of the stack
  const bool device = DosDeviceHost(PortTarget.View(), host, sizeof host);
  ShowWarning({"Com Port not available!"}, PortName.View(),
              {"port not available (", device ? host : PortTarget.View(), ": ",
               DescribeDosFailure(code, PortTarget.View()), "); the caller's notice was skipped"});
}

// Opens PortFile the way a file is created: a device is opened as it is, and a name that is no
// device becomes an empty file of that name, which then passes the test. The DOS code of the
// open in `opened`; a failed close of the earlier open is returned with its place.
IoResult OpenPortFile(DosError& opened) {
  opened = DosError::Ok;
  if (DosIsOpen(PortFile.file)) {
    if (const IoResult io = WithCallSite(TextClose(PortFile)); io.Failed()) return io;
  }
  opened = TextCreate(PortFile, PortTarget.View());
  return {};
}

// Opens the port and sends the pair of notices when it opens; otherwise says it is missing.
IoResult SendNoticePair(std::string_view first, std::string_view second) {
  if (CallerChannel == CallerLine::Local) return {};
  DosError opened = DosError::Ok;
  if (const IoResult io = OpenPortFile(opened); io.Failed()) return io;
  if (opened != DosError::Ok) {
    ReportPortMissing(opened);
    return {};
  }
  SendNotice(first);
  SendNotice(second);
  return {};
}

}  // namespace

IoResult SendOpeningNotices() {
  return SendNoticePair("/c echo .> ", "/c echo *** TORVIK Checking for File Flags. . . > ");
}

IoResult SendClosingNotices() {
  return SendNoticePair("/c echo *** TORVIK Done! > ", "/c echo .> ");
}

IoResult SendFlagFoundNotice() {
  if (CallerChannel == CallerLine::Local) return {};
  DosFile port;
  if (const DosError code = DosOpen(port, PortTarget.View(), DosAccess::Read);
      code != DosError::Ok) {
    ReportPortMissing(code);
    return {};
  }
  if (const IoResult io = WithCallSite(DosClose(port)); io.Failed()) return io;
  // No blank between ">" and the port's name in this one.
  SendNotice("/c @echo *** File Flag Found! >");
  return {};
}
