// Finding a program in the directories of a PATH-style list.
#pragma once

#include <string>
#include <string_view>

// True for an existing regular file that may be executed.
bool IsExecutableFile(const std::string& hostPath);

// Looks for `name` in each directory of `searchPath` (':' between entries; empty entries are
// skipped, so the current directory is searched only when the list names it): first spelled
// exactly, then, when `caseBlind`, case-blind (of several matches the smallest name in byte
// order, so the choice does not depend on how the directory lists them). Only an executable
// regular file counts. Returns false when nothing was found; `hostPath` then is unchanged.
bool FindOnSearchPath(std::string_view name, std::string_view searchPath, bool caseBlind,
                      std::string& hostPath);
