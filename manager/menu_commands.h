// The manager's main menu and its eight commands, one key each (the command words of
// flagmgr's arguments are command_words.h).
#pragma once

void MainMenu();

void AddUserFlag();      // A
void ClearUserFlags();   // C
void ViewAllFlags();     // V
void DeleteAllFlags();   // D
void AddGroupFlags();    // G
void ListGroupFile();    // L
void CreateGroupFile();  // N
void PurgeGroupFile();   // P
