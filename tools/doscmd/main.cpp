// doscmd: a small DOS-style command interpreter. It carries out one command given after
// "/c" (echo, or a program with its redirections) and nothing more: no shell ever sees the
// line, so nothing in it can start a second command.
#include <cstdio>
#include <string>

#include "platform/program_info.h"
#include "tools/doscmd/command_line.h"
#include "tools/doscmd/dos_command.h"

namespace {

constexpr const char* kUsage =
    "Usage: doscmd /c COMMAND\n"
    "\n"
    "A small DOS-style command interpreter for flagdoor: carries out the one\n"
    "COMMAND after /c and nothing more. echo TEXT writes TEXT and CR LF; > NAME,\n"
    ">> NAME and < NAME redirect to DOS names, case-blind; COM1..COM4 reach the\n"
    "devices set in TORVIK_COM1..4. Any other command is a program found on PATH,\n"
    "started without a shell.\n"
    "\n"
    "Environment:\n"
    "  PATH            where programs are found (case-blind)\n"
    "  TORVIK_COM1..4  the device of each COM port (default /dev/ttyS0../dev/ttyS3);\n"
    "                  /dev/fd/N reaches the inherited descriptor N\n"
    "  TORVIK_DRIVE_X  the folder that drive X: stands for\n";

}  // namespace

int main(int argc, char** argv) {
  AnswerInfoRequest(argc, argv, "doscmd", kUsage);
  std::string command;
  if (!CommandAfterSwitch(JoinArguments(argc, argv), command)) {
    std::fprintf(stderr, "Usage: doscmd /c COMMAND\n");
    return 1;
  }
  return RunDosCommand(command);
}
