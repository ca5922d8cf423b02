/*
 * Warns on screen that another program holds the list.
 */
#include "shared/screens/flag_list_wait.h"

#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "shared/console/screen_warning.h"

void ShowFlagListWait() {
  // In column 1 already, a line end would leave a blank row.
  if (WhereColumn() != 1) EndLine();
  ShowWarning({"Waiting for TORVIK.LST: another program is using it. . ."}, "TORVIK.LST",
              {"in use; waiting for it"});
  ConsoleIoFlush();
}
