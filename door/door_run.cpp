#include "door/door_run.h"

#include "door/caller_notices.h"
#include "door/configuration.h"
#include "door/flag_delivery.h"
#include "door/shared_terminal.h"
#include "door/warning_copy.h"
#include "platform/program_end.h"
#include "shared/console/banner.h"
#include "shared/console/console.h"

void RunDoor() {
  ClearWindow();
  DrawBanner();
  ReadConfiguration();
  PrepareCallerLine();
  // The drop file may have made standard output or a socket the caller's port.
  CopyWarningsUnlessStandardErrorIsAPort();
  // Nothing has been drawn yet: the screen is drawn first when a program is started.
  LeaveScreenWhenPortIsConsole();
  // PortFile is bound to PortName, which stays fixed from here on; the end of the program
  // closes it.
  SendOpeningNotices();
  FindCallerFlag();
  SendClosingNotices();
  EndProgram(0);
}
