// Carrying out one command of doscmd: its redirections, then the built-in echo or a program.
#pragma once

#include <string_view>

// Runs `command` (what followed "/c", '@' already dropped) and returns the exit status:
// 0 after echo, the program's own status after a program, 1 after a command that could not
// be found or a redirection that could not be opened (with a DOS-style message on standard
// error). Redirections replace this process's standard input and output, so the command
// must be the last thing the process does.
int RunDosCommand(std::string_view command);
