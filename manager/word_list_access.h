// How a command word reaches the flag list: under the list's lock, after a look at the
// read-only marks of the files it will change, with every refusal and every failure told on
// standard error (the functions below report it; their callers return kWordRefused).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

// Closes the list and lets go of its lock; false after a report of a failure.
bool LetGoOfList();
// Takes the lock and looks at the read-only mark of every file the word is going to change;
// false after a refusal or a failure, the lock let go.
bool LockUnlessReadOnly(std::initializer_list<const char*> changed);
// Takes the lock and opens the list, after the look at the read-only marks. Returns the
// record count, or nothing after a report (nothing held).
std::optional<int> OpenListUnderLock(std::initializer_list<const char*> changed);
// Opens the list for reading under a shared lock, which it lets go at once: the open list is
// then read as it stood, and a slow reader holds up nobody. Needs only read access to the
// list and the lock file. Returns the record count, or nothing after a report (nothing held).
std::optional<int> OpenListToRead();
// Appends FlagBuffer by the menu's own append path (AppendFlags, which owns the lock), after
// the look at the read-only mark under the lock; false after a report: refused, full, or
// failed, the list then cut back to what it held before.
bool AppendFlagBuffer();
// Opens the list for `adding` records that go in together or not at all, when they fit; false
// after a report. The records are added with AddToList, and EndListAddition puts the
// list with them in place in one step and lets go of the lock. Until then the list is as it
// was, whatever happens to the program.
bool OpenListToAdd(int adding);
// Adds FlagBuffer to the addition under way; false after a report, the addition over.
bool AddToList();
bool EndListAddition();
// What a look at a name found: the name, nothing there (not even its path), or a failure of
// the look, already reported: a name that could not be looked at is not known to be missing.
enum class NameLook { Present, Missing, Failed };
// Whether there is a list to read: TORVIK.LST, or TORVIK.NEW beside TORVIK.BAK to roll
// forward.
NameLook ListFound();
