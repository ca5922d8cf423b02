// A door pointed at a board (--board, --node or their variables) that finds no TORVIK.LST
// there is most likely in the wrong folder: a board whose list a sysop fills is not empty.
#pragma once

#include "door/door_options.h"

// Says so, naming the folder, on the screen (and so on standard error and the system log);
// the run goes on, and starts an empty list there as ever.
void WarnOfBoardWithoutList(const DoorOptions& options);
