// The eight commands of the manager's main menu, and the pieces two of them share.
#pragma once

#include <cstdint>

#include "shared/counted_string.h"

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

// The existence test of a file to send: opens it for reading and writing and closes it again.
// When it cannot be opened, the light-red warning with the bell and the proceed question
// follow. True when the file opened or the operator answered y or Y.
bool FileFoundOrProceed(std::string_view upperCasedFileName);
