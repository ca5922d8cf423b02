// flagmgr with a command word: one job on the flag list for a script, with no screen drawn,
// then the end. With no arguments flagmgr is the menu.
#pragma once

// Runs the command word argv[1] with the arguments after it and returns the exit status: 0
// done, 1 refused or a file failed (one line on standard error), 2 a bad command line.
int RunCommandWord(int argc, char** argv);
