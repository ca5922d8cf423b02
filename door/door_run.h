// The door's run sequence, after the console has started.
#pragma once

#include "door/door_state.h"

// Clears the screen, draws the banner, reads the configuration, sends the opening notices,
// serves the caller's first flag, sends the closing notices, and ends with exit status 0. The
// caller owns `run`, the run's values, which are read into it and handed down from here.
[[noreturn]] void RunDoor(DoorRun& run);
