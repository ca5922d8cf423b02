// The door's one way to run another program: the command interpreter named by COMSPEC.
#pragma once

#include <string_view>

#include "platform/counted_string.h"
#include "platform/process.h"

// The longest command tail the loader takes; a longer one is cut.
constexpr int kCommandTailLimit = 126;
// The longest COMSPEC the door runs; a longer one starts nothing.
constexpr int kInterpreterPathLimit = 255;

// Runs the command interpreter named by COMSPEC, whole, with `tail` (cut to kCommandTailLimit
// characters) and the door's environment, and waits for its end. What the interpreter prints
// goes to the local screen. Tells whether it started and its exit status; the caller notices
// ignore both, the archiver does not.
ProcessResult RunCommand(const CountedString<255>& tail);

// The interpreter installed beside the door, for a COMSPEC that is not set: doscmd in
// PREFIX/libexec/torvik for a door in PREFIX/bin, or else doscmd in the door's own folder (a
// build's bin/). Empty when neither is there.
std::string_view InstalledInterpreter();
// The interpreter the door runs: COMSPEC whole (an empty one names nothing), or the installed
// one when the environment has no COMSPEC.
std::string_view InterpreterPath();

// The value of an environment variable as the door looks it up: `name` upper-cased and cut to
// 31 characters, "=" appended, and the first entry of the environment that begins with exactly
// those bytes, whole; empty when no entry matches.
std::string_view FindEnvironmentValue(std::string_view name);
// The same look, null when no entry matches (an empty value is not null).
const char* FindEnvironmentEntry(std::string_view name);
