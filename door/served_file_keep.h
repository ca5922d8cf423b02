// Whether a file flagged "YES" must stay after it was sent.
#pragma once

// True when ServedFile must not be erased although its flag asked for it: a record still in
// the list names the same file, spelt the same or otherwise ("FILES\X.TXT", "files/x.txt",
// ".\X.TXT"), or the file is one the door itself works with (the flag list, its backup,
// its new copy, its lock, the log, the drop files, the packet). Reads the whole list; call it
// under the list's lock, after the compaction.
bool ServedFileMustStay();
