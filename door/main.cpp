// flagdoor: run by the BBS for one caller, ahead of the mail door, in the current directory.
// --help, --version and --check are answered before anything starts; other arguments are
// ignored.
#include <ctime>

#include "door/door_arguments.h"
#include "door/door_run.h"
#include "door/warning_copy.h"
#include "platform/dos_file.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list_lock.h"
#include "shared/screens/flag_list_wait.h"

int main(int argc, char** argv) {
  SendWarningsToSystemLog("flagdoor");
  // The run's values, owned here for the whole run and handed down by RunDoor; the arguments
  // give its options.
  DoorRun run;
  AnswerDoorArguments(argc, argv, run.options);
  CatchFileSizeLimit();
  ConsoleStartUp();
  CopyWarningsUnlessStandardErrorIsAPort();
  // The C library reads the time zone, into memory of its own, the first time local time is
  // asked for. Doing it here, during start-up, leaves the run itself (the log's time stamp
  // included) free of allocations.
  tzset();
  SetFlagListWaitNotice(ShowFlagListWait);
  SetFlagListWaitCheck(CheckConsoleBreak);
  RunDoor(run);
}
