// Fresh names from a file server. A network file system client keeps what it last learnt of a
// folder (which file each name stands for) for up to half a minute; a rename made meanwhile on
// another machine is not seen, and an open by a name then reaches the file the name stood for
// before. The flag list's programs call this once they hold the list's lock, so that every
// name they open, create, link or rename under the lock is the one the folder holds now.
#pragma once

#include "platform/dos_error.h"

// Asks for the working directory's attributes from the disk or the server, past any cached
// copy: a client that then sees the folder changed forgets the names it remembered in it, and
// the next look-up of each asks the server. A local file system answers from memory; nothing
// is written. Returns Ok or the DOS code of the failed look.
[[nodiscard]] DosError DosRefreshWorkingDirectory();
