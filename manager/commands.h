// The eight commands of the manager's main menu, and the pieces that several commands, and the
// command words, share.
#pragma once

#include <cstdint>
#include <string_view>

#include "manager/flag_append.h"
#include "platform/counted_string.h"
#include "shared/flaglist/flag_record.h"

void MainMenu();

void AddUserFlag();      // A
void ClearUserFlags();   // C
void ViewAllFlags();     // V
void DeleteAllFlags();   // D
void AddGroupFlags();    // G
void ListGroupFile();    // L
void CreateGroupFile();  // N
void PurgeGroupFile();   // P

// Fills FlagBuffer for one new flag: the name (already upper-cased) cut to 30, the file name
// (already upper-cased) cut to 35, "YES" when the delete answer is y or Y, else "NO".
void FillFlagRecord(std::string_view userName, std::string_view fileToSend, uint8_t deleteAnswer);

// The existence test of a file to send: opens it for reading and writing and closes it again
// at once; true when it opened. Any refusal (missing, read-only, held) counts as missing.
bool FileToSendExists(std::string_view upperCasedFileName);

// The existence test with the menu's answer to a missing file: opens it for reading and writing and
// closes it again. When it cannot be opened, the light-red warning with the bell and the proceed
// question follow. True when the file opened or the operator answered y or Y.
bool FileFoundOrProceed(std::string_view upperCasedFileName);

// C's keep rule: keeps every record whose UserName differs, byte for byte, from `userName`, a
// CountedString<30> (the name C was given, upper-cased and cut to 30).
bool KeepOtherUsers(const FlagRecord& record, const void* userName);

// A and G open the list at their start, under the flag list's lock, only so that a missing list
// exists from then on whatever is typed; they append later, when every question is answered.
void MakeSureFlagListExists();
// OpenFlagListAtEnd (manager/flag_append.h) for A and G: when the `records` new ones would
// take the list past kFlagListMaxRecords, the light-red warning with the bell is shown and the
// result is false. CloseAppendedFlagList ends the append.
bool OpenFlagListToAppend(int records);
