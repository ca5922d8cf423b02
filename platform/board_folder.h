// The board folder a program is pointed at: --board DIR (the door) or TORVIK_BOARD (both
// programs). It is entered before anything is looked up, so that every relative name (the
// flag list and its companions, the log, the group files, the flagged files, a node folder)
// is found in it, as if the program had been started there; a BBS such as WWIV has no
// working directory setting for a door at all.
#pragma once

#include <cstddef>

// The variable both programs read; an option of the door's wins over it.
constexpr const char* kBoardVariable = "TORVIK_BOARD";

// The folder to work in: `option` when given, else TORVIK_BOARD; null when neither names one
// (an empty variable is unset), and the working directory stays.
const char* BoardFolderSetting(const char* option);

// Enters `folder`; null when it was entered, else the cause in a few words ("not found",
// "not a folder", "access denied").
const char* EnterBoardFolder(const char* folder);

// The working directory as a host path, for the messages that name the folder; "." when it
// cannot be told.
const char* WorkingFolderName();
