// The door's own arguments: --help, --version and --check. A BBS passes arguments of its own,
// so anything else is ignored and the door runs as always.
#pragma once

// Answers --help, --version or --check and ends the program; returns for anything else.
void AnswerDoorArguments(int argc, char** argv);
