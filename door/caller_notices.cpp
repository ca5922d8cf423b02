#include "door/caller_notices.h"

#include <string_view>

#include "door/door_state.h"
#include "door/run_command.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"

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

void ReportPortMissing() {
  WriteText("Com Port not available!");
  EndLine();
}

// Opens PortFile the way a file is created: a device is opened as it is, and a name that is no
// device becomes an empty file of that name, which then passes the test.
bool OpenPortFile() {
  if (DosIsOpen(PortFile.file)) CheckIo(TextClose(PortFile));
  return TextCreate(PortFile, PortTarget.View()) == kDosOk;
}

}  // namespace

void SendOpeningNotices() {
  if (CallerIsLocal) return;
  if (!OpenPortFile()) {
    ReportPortMissing();
    return;
  }
  SendNotice("/c echo .> ");
  SendNotice("/c echo *** TORVIK Checking for File Flags. . . > ");
}

void SendClosingNotices() {
  if (CallerIsLocal) return;
  if (!OpenPortFile()) {
    ReportPortMissing();
    return;
  }
  SendNotice("/c echo *** TORVIK Done! > ");
  SendNotice("/c echo .> ");
}

void SendFlagFoundNotice() {
  if (CallerIsLocal) return;
  DosFile port;
  if (DosOpen(port, PortTarget.View(), DosAccess::Read) != kDosOk) {
    ReportPortMissing();
    return;
  }
  CheckIo(DosClose(port));
  // No blank between ">" and the port's name in this one.
  SendNotice("/c @echo *** File Flag Found! >");
}
