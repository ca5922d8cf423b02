// Warnings and failures that a program shows on its local screen. On the screen each is shown
// as it always is. A program that asked for it also sends each, and the run-time error report,
// to the system log as "FILE: CAUSE", whether or not anyone sees the screen. When no terminal
// shows the screen (there is none, TORVIK_CONSOLE=none, or the screen was let go because it is
// the caller's own terminal), a program that asked for it also writes the line to standard
// error, "PROGRAM: FILE: CAUSE", for the log a BBS keeps of a door's standard error.
#pragma once

#include <initializer_list>
#include <string_view>

// From now on, warnings and the run-time error report go to standard error too, under
// `program`'s name, whenever no terminal shows the screen; null stops them.
void CopyWarningsToStandardError(const char* program);

// From now on, warnings and the run-time error report go to the system log under `program`'s
// name (platform/system_log.h).
void SendWarningsToSystemLog(const char* program);

// Writes the pieces of `screenText` on the screen (a "\r\n" among them ends a line, as
// EndLine does), the bell when `bell`, then a line end. The copy on standard error names
// `file` (code page 437, as the screen shows it) and the pieces of `cause`, in plain words;
// so does the system log's.
void ShowWarning(std::initializer_list<std::string_view> screenText, std::string_view file,
                 std::initializer_list<std::string_view> cause, bool bell = false);

// A line that goes before the copies of a run-time error report while it is set, for a
// failure after something done that the report alone would hide (a delivery made whose log
// line then fails): its pieces, "FILE: CAUSE", go the same ways as a warning's. No pieces
// forget it.
void NoteBeforeRunError(std::initializer_list<std::string_view> line);

// The last line a child program printed on the screen (its output passes through here): a
// failure's cause is often in the child's own words. Empty when it printed nothing.
void NoteChildOutput(std::string_view text);
std::string_view LastChildLine();
// Forgets what children printed so far, before a child whose words are wanted.
void ForgetChildOutput();
