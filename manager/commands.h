// The manager's main menu and its eight commands.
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
