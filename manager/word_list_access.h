// How a command word reaches the flag list: under the list's lock, after a look at the
// read-only marks of the files it will change, with every refusal told on standard error.
#pragma once

#include <initializer_list>

// Closes the list and lets go of its lock.
void LetGoOfList();
// Takes the lock and looks at the read-only mark of every file the word is going to change;
// false after a refusal, the lock let go.
bool LockUnlessReadOnly(std::initializer_list<const char*> changed);
// Takes the lock and opens the list, after the look at the read-only marks. Returns the
// record count, or -1 after a refusal (the lock let go).
int OpenListUnderLock(std::initializer_list<const char*> changed);
// Opens the list for reading under a shared lock, which it lets go at once: the open list is
// then read as it stood, and a slow reader holds up nobody. Needs only read access to the
// list and the lock file. Returns the record count, or -1 after a refusal (nothing held).
int OpenListToRead();
// Opens the list at its end for `adding` records by the menu's own append path, when they fit;
// false after a refusal. The append then ends with EndListAppend.
bool OpenListToAppend(int adding);
void EndListAppend();
// Opens the list for `adding` records that go in together or not at all, when they fit; false
// after a refusal. The records are added with AddFlagToAddition, and EndListAddition puts the
// list with them in place in one step and lets go of the lock. Until then the list is as it
// was, whatever happens to the program.
bool OpenListToAdd(int adding);
void EndListAddition();
// Whether there is a list to read: TORVIK.LST, or TORVIK.NEW beside TORVIK.BAK to roll
// forward. 1 for a list, 0 for none, -1 after a report of a look that failed.
int ListFound();
