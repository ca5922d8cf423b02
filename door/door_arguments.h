// The door's own arguments: the node's folder, drop file, packet, caller's name and line, --check,
// --help and --version. A BBS passes arguments of its own, so an argument that does not begin
// with "--" is ignored; one that does and is not ours is refused with status 2, before anything
// is touched.
#pragma once

#include "door/door_options.h"

// Takes the node's settings (an option wins over its variable); answers --help, --version or
// --check and ends the program; refuses an unknown option; returns otherwise.
void AnswerDoorArguments(int argc, char** argv, DoorOptions& options);
