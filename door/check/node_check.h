// flagdoor --check: checks a node's set-up the way the door would meet it, without sending,
// writing or changing anything. One line per check on standard output, "OK" or "FAIL" (or
// "WARN" for a drop file the door reads otherwise than the sysop meant) followed by what was
// found or what to set.
#pragma once

#include "door/door_options.h"

// Runs every check; true only when every one passed without a warning.
bool RunNodeCheck(const DoorOptions& options);
