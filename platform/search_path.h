// Finding a program in the directories of a PATH-style list.
#pragma once

#include <string_view>

#include "platform/dos_path.h"

// Where a program is looked for when the environment has no PATH at all (a BBS may replace the
// door's whole environment), as the C library's own program search takes it.
constexpr const char* kDefaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

// True for an existing regular file that may be executed.
[[nodiscard]] bool IsExecutableFile(const char* hostPath);

// Looks for `name` in each directory of `searchPath` (':' between entries; empty entries are
// skipped, so the current directory is searched only when the list names it): first spelled
// exactly, then, when `caseBlind`, case-blind by the scan of dos_path (of several matches the
// smallest name in byte order, so the choice does not depend on how the directory lists
// them). Only an executable regular file counts. `hostPath` receives the directory as listed,
// '/', and the name found; it is unchanged when nothing was found (false). Allocates nothing.
[[nodiscard]] bool FindOnSearchPath(std::string_view name, std::string_view searchPath,
                                    bool caseBlind, char (&hostPath)[kHostPathMax]);
