// Whether a file flagged "YES" must stay after it was sent.
#pragma once

#include "door/door_state.h"
#include "platform/counted_string.h"
#include "platform/program_end.h"

// Sets `stays` to whether `file`, the file served, must not be erased although its flag asked for
// it: a record still in the list names the same file, spelt the same or otherwise ("FILES\X.TXT",
// "files/x.txt",
// ".\X.TXT"), or the file is one the door itself works with (the flag list, its backup,
// its new copy, its lock, the log, the drop files, the packet). Reads the whole list; call it
// under the list's lock, after the compaction. A failure to read the list is returned with its
// place (`stays` then set: nothing is erased).
IoResult ServedFileMustStay(const DoorRun& run, const CountedString<35>& file, bool& stays);
