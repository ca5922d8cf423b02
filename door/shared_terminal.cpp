#include "door/shared_terminal.h"

#include "door/door_state.h"
#include "platform/dos_path.h"
#include "shared/console/console_io.h"

void LeaveScreenWhenPortIsConsole(const DoorRun& run) {
  static char host[kHostPathMax];  // a host path; kept out of the stack
  if (!DosDeviceHost(run.portName.View(), host, sizeof host)) return;
  ConsoleIoLeaveTerminalShared(host);
}
