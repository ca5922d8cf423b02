// doscmd: a small DOS-style command interpreter. It carries out one command given after
// "/c" (echo, or a program with its redirections) and nothing more: no shell ever sees the
// line, so nothing in it can start a second command.
#include <cstdio>
#include <string>

#include "tools/doscmd/command_line.h"
#include "tools/doscmd/run_command.h"

int main(int argc, char** argv) {
  std::string command;
  if (!CommandAfterSwitch(JoinArguments(argc, argv), command)) {
    std::fprintf(stderr, "Usage: doscmd /c COMMAND\n");
    return 1;
  }
  return RunDosCommand(command);
}
