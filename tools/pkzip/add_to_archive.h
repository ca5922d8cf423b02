// Adding files to a ZIP archive through Info-ZIP zip.
#pragma once

#include <string>
#include <string_view>

#include "tools/pkzip/pkzip_arguments.h"

// The first executable regular file named "zip" in the directories of `searchPath` (a Linux
// PATH; empty entries are skipped). Returns false when there is none.
bool FindZip(std::string_view searchPath, std::string& zipPath);

// Resolves the archive and the files by the DOS file layer, checks that every file is a
// regular file that can be read, and has zip add them with -j and -q, each entry under its
// base name, an entry of the same name replaced, the time of the newest entry given to the
// archive when asked. The archive is updated as archive_update.h says: its name holds the old
// archive or the new one, and the new one is on the disk before pkzip ends with 0. Returns
// zip's exit status, or 1 with a message on standard error when a name cannot be resolved, a
// file is missing or unreadable, zip cannot be found or started, or the new archive cannot
// be flushed or put in place.
int AddToArchive(const PkzipRequest& request, std::string_view searchPath);
