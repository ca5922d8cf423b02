#include "door/caller_notices.h"

#include <string_view>

#include "door/door_state.h"
#include "door/run_command.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"

namespace {

// The echo goes to the port by redirection: the tail ends with the port's name.
void SendNotice(std::string_view command) {
  CountedString<255> tail;
  tail.Assign(command);
  tail.Append(PortName);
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
  return TextCreate(PortFile, PortName.View()) == kDosOk;
}

}  // namespace

void SendOpeningNotices() {
  if (!OpenPortFile()) {
    ReportPortMissing();
    return;
  }
  SendNotice("/c echo .> ");
  SendNotice("/c echo *** TORVIK Checking for File Flags. . . > ");
}

void SendClosingNotices() {
  if (!OpenPortFile()) {
    ReportPortMissing();
    return;
  }
  SendNotice("/c echo *** TORVIK Done! > ");
  SendNotice("/c echo .> ");
}

void SendFlagFoundNotice() {
  DosFile port;
  if (DosOpen(port, PortName.View(), DosAccess::Read) != kDosOk) {
    ReportPortMissing();
    return;
  }
  CheckIo(DosClose(port));
  // No blank between ">" and the port's name in this one.
  SendNotice("/c @echo *** File Flag Found! >");
}
