// The system log: one line per warning or failure, for a sysop who sees neither the local
// screen nor what the BBS does with the program's standard error (`journalctl -t flagdoor`).
// The line is the one syslog(3) sends to /dev/log (facility user, the program's name and its
// process id), built in a fixed buffer: the C library's own builds it on the heap, which the
// door must not use. Where there is no /dev/log the line is dropped and nothing else changes.
#pragma once

#include <string_view>

enum class SystemLogLevel { Error = 3, Warning = 4 };

// From now on lines go to the system log under `ident` (a name that lives as long as the
// program); null sends none.
void StartSystemLog(const char* ident);

// Sends one line; control bytes in `text` become blanks. Nothing is reported: a log that
// cannot be reached loses the line and the program goes on.
void SystemLogLine(SystemLogLevel level, std::string_view text);
