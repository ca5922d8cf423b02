// Finding the program that a command names.
#pragma once

#include <string>
#include <string_view>

// A name with a drive, '\' or '/' is a path and is resolved by the DOS file layer. A plain
// name is looked for in each directory of `searchPath` (a Linux PATH, ':' between entries;
// empty entries are skipped, and the current directory is never searched unless PATH names
// it): first spelled exactly, then case-blind. Only an executable regular file counts.
// The archiver, pkzip, is looked for beside doscmd itself first (its installed folder is off the
// common PATH). Returns false when nothing was found; `hostPath` then is unchanged.
bool FindProgram(std::string_view name, std::string_view searchPath, std::string& hostPath);
