// flagdoor: run by the BBS for one caller, ahead of the mail door. Takes no arguments and
// works in the current directory.
#include <ctime>

#include "door/door_run.h"
#include "shared/console.h"
#include "shared/flag_list_lock.h"
#include "shared/prompts.h"

int main() {
  ConsoleStartUp();
  // The C library reads the time zone, into memory of its own, the first time local time is
  // asked for. Doing it here, as part of start-up, leaves the run itself (the log's time stamp
  // included) free of allocations.
  tzset();
  SetFlagListWaitNotice(ShowFlagListWait);
  RunDoor();
}
