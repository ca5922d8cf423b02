// The caller notices: lines echoed to the caller's port through the command interpreter, each
// after a test that the port device can be opened. A local session (the drop file says so)
// has no caller's line and gets none.
#pragma once

#include "door/door_state.h"
#include "platform/program_end.h"

// Opens the run's portFile for writing and, when that works, sends the two opening notices;
// otherwise writes "Com Port not available!". A failed close of an earlier open of portFile is
// returned with its place.
IoResult SendOpeningNotices(DoorRun& run);
// The same for the two closing notices; portFile is closed first when still open.
IoResult SendClosingNotices(DoorRun& run);
// Opens the port for reading, on its own, and, when that works, sends the notice that a flag
// was found; otherwise writes "Com Port not available!". A failed close is returned with its
// place.
IoResult SendFlagFoundNotice(const DoorRun& run);
