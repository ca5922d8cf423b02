#include "tests/seams/console_seam.h"

#include "shared/console/console_io.h"

void ConsoleStartUpForTest(int rows) {
  ConsoleStartModel(ConsoleIoStart(true, rows));
}
