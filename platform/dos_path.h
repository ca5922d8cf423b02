// DOS file names on a case-sensitive Linux file system.
//
// A DOS name uses '\' or '/' between components, may start with a drive "X:", and is
// case-blind. Resolution walks the name component by component: an exact match first, then a
// case-blind match in that directory (on a clash between several case-blind matches, the
// rule documented in dos_path.cpp picks one). Devices COM1..COM4 and NUL are recognised in any
// directory, with or without an extension, in any case.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/dos_error.h"

constexpr size_t kHostPathMax = 4096;

enum class DosNameKind { File, Device };

struct ResolvedName {
  char host[kHostPathMax];  // NUL-terminated Linux path
  DosNameKind kind;
};

// Resolves an existing file or directory, or, when the last component does not exist, the
// path at which a new file of that name (as given, case kept) would be created. Returns
// DosError::Ok, or DosError::PathNotFound when a directory on the way is missing or a drive is
// unmapped (DosError::FileNotFound for an empty name). A missing last component is no error here:
// the open that follows reports it.
[[nodiscard]] DosError ResolveDosName(std::string_view dosName, ResolvedName& out);

// The host device for COM1..COM4 (TORVIK_COM1..TORVIK_COM4, default /dev/ttyS0../dev/ttyS3)
// and NUL (/dev/null). Returns false when the name is not a device name.
bool DosDeviceHost(std::string_view dosName, char* host, size_t capacity);

// Says whether a case-blind match, the entry `entryName` of `directory`, may be chosen.
using DosEntryFilter = bool (*)(const char* directory, const char* entryName);

// The one case-blind directory scan: reads `directory` (empty: the working directory) and puts
// into `best` the byte-wise smallest entry name (strcmp order) that equals `component`
// case-blind and that `accept` takes (every entry when null). Returns false when there is
// none. The entries are read into a fixed buffer: the scan allocates nothing.
[[nodiscard]] bool FindCaseBlindEntry(const char* directory, std::string_view component,
                                      char (&best)[256], DosEntryFilter accept = nullptr);

// The last component of a DOS name: what follows its last '\\', '/' or drive colon.
std::string_view DosLastComponent(std::string_view dosName);

// DOS names are case-blind for the letters a to z only; every other byte compares as it is.
char DosUpper(char c);
bool DosNamesEqual(std::string_view a, std::string_view b);
