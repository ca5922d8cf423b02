// The console started for a test: the model of the real start-up, with no terminal.
#pragma once

#include "shared/console/console.h"

// `rows` rows, keys only from PushConsoleKeys and PushConsoleKey, nothing drawn.
void ConsoleStartUpForTest(int rows = kMinScreenRows);
