// A telnet or ssh node where the caller's port is the very terminal of the local screen: the
// screen would overwrite the caller's notices, so it goes nowhere, as with TORVIK_CONSOLE=none.
#pragma once

#include "door/door_state.h"

// Looks at the device the run's portName stands for; called once it is known.
void LeaveScreenWhenPortIsConsole(const DoorRun& run);
