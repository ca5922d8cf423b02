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
// device becomes an empty file of that name, which then passes the test. The DOS code.
DosError OpenPortFile() {
  if (DosIsOpen(PortFile.file)) CheckIo(TextClose(PortFile));
  return TextCreate(PortFile, PortTarget.View());
}

}  // namespace

void SendOpeningNotices() {
  if (CallerChannel == CallerLine::Local) return;
  if (const DosError code = OpenPortFile(); code != DosError::Ok) {
    ReportPortMissing(code);
    return;
  }
  SendNotice("/c echo .> ");
  SendNotice("/c echo *** TORVIK Checking for File Flags. . . > ");
}

void SendClosingNotices() {
  if (CallerChannel == CallerLine::Local) return;
  if (const DosError code = OpenPortFile(); code != DosError::Ok) {
    ReportPortMissing(code);
    return;
  }
  SendNotice("/c echo *** TORVIK Done! > ");
  SendNotice("/c echo .> ");
}

void SendFlagFoundNotice() {
  if (CallerChannel == CallerLine::Local) return;
  DosFile port;
  if (const DosError code = DosOpen(port, PortTarget.View(), DosAccess::Read);
      code != DosError::Ok) {
    ReportPortMissing(code);
    return;
  }
  CheckIo(DosClose(port));
  // No blank between ">" and the port's name in this one.
  SendNotice("/c @echo *** File Flag Found! >");
}
