#include "shared/screens/flag_list_wait.h"

#include "shared/console/console.h"
#include "shared/console/console_io.h"

void ShowFlagListWait() {
  if (WhereColumn() != 1) EndLine();
  WriteText("Waiting for TORVIK.LST: another program is using it. . .");
  EndLine();
  ConsoleIoFlush();
}
