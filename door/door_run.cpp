#include "door/door_run.h"

#include "door/caller_notices.h"
#include "door/configuration.h"
#include "door/flag_delivery.h"
#include "platform/program_end.h"
#include "shared/banner.h"
#include "shared/console.h"

void RunDoor() {
  ClearWindow();
  DrawBanner();
  ReadConfiguration();
  // PortFile is bound to PortName, which stays fixed from here on; the end of the program
  // closes it.
  SendOpeningNotices();
  FindCallerFlag();
  SendClosingNotices();
  EndProgram(0);
}
