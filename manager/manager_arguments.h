// The manager's arguments: --help and --version are answered here; a command word runs one job
// for a script (command_words.h); no argument starts the menu.
#pragma once

// What `flagmgr --help` writes: the menu, the command words with their arguments and options,
// the exit statuses and the environment.
extern const char kFlagmgrUsage[];

// Answers --help or --version and ends the program; returns for anything else.
void AnswerManagerArguments(int argc, char** argv);
