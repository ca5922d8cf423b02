// The manager's arguments: --help and --version. Anything else is ignored and the menu starts.
#pragma once

// Answers --help or --version and ends the program; returns for anything else.
void AnswerManagerArguments(int argc, char** argv);
