// The real flagdoor started the way a Linux board starts it: the caller on the door's standard
// streams (a socket, or a pty that is the door's own terminal) or on a descriptor handed over
// by number, standard error kept apart for the warnings a board logs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct BoardCall {
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> env;
  int stdio = -1;   // standard input and output: the caller's socket (-1: /dev/null)
  int passFd = -1;  // handed over as descriptor `asFd`, as a board hands a socket
  int asFd = -1;
  bool outputWithErrors = false;  // standard output (for --check) read with standard error
};

struct BoardRun {
  int status = -1;
  std::string seen;    // what reached the caller's pty (RunDoorOnPty)
  std::string errors;  // standard error (on a pty: part of `seen`), and --check's report
};

// The installed layout's door of the build tree.
const std::string& FlagdoorPath();

// Starts the call; its standard error goes into a pipe that FinishDoorCall reads.
struct StartedCall {
  pid_t pid = -1;
  int errors = -1;
};
StartedCall StartDoorCall(const BoardCall& call);
BoardRun FinishDoorCall(const StartedCall& started);

// Runs the door on a raw pty of its own, its controlling terminal, as a board's stdio door
// does; everything the door wrote there is read until it ends.
BoardRun RunDoorOnPty(const std::vector<std::string>& args, const std::vector<std::string>& env);

// Everything readable from `fd` until its writers have all closed it.
std::string ReadToEnd(int fd);
