#include "door/door_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/node_check.h"
#include "platform/program_info.h"

namespace {

constexpr const char* kUsage =
    "Usage: flagdoor [--check | --help | --version]\n"
    "\n"
    "Run by the BBS for one caller, in the node's working directory: finds the caller's first\n"
    "flag in TORVIK.LST, has pkzip add the file to the caller's QWK packet through the command\n"
    "interpreter, clears the flags, logs the delivery in torvik.LOG and tells the caller on the\n"
    "COM port named by SFDOORS.DAT. VELDRA.CFG names the packet. Other arguments are ignored.\n"
    "\n"
    "  --check    check the node's set-up, one line per check; sends, writes and changes\n"
    "             nothing; exit status 0 only when every check passes\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Environment:\n"
    "  COMSPEC              the command interpreter doscmd, as a Linux path\n"
    "  PATH                 must find pkzip and Info-ZIP zip\n"
    "  TORVIK_COM1..4       the device of each COM port (default /dev/ttyS0../dev/ttyS3);\n"
    "                       /dev/fd/N reaches the inherited descriptor N (socket, pipe, pty);\n"
    "                       /dev/stdout reaches the caller on the door's standard output\n"
    "  TORVIK_DRIVE_X       the folder that drive X: stands for\n"
    "  TORVIK_WRITE_TIMEOUT how long one notice may wait for the caller's line, in seconds\n"
    "                       (fractions allowed; 10 when unset); then the notice is lost and\n"
    "                       the run goes on\n"
    "  TORVIK_CONSOLE=none  no local screen (also when the caller's port is this terminal)\n"
    "  TORVIK_CHARSET       utf8, ascii or cp437: how the local screen draws its box and\n"
    "                       block characters (default: utf8 in a UTF-8 locale, else ascii)\n";

}  // namespace

void AnswerDoorArguments(int argc, char** argv) {
  AnswerInfoRequest(argc, argv, "flagdoor", kUsage);
  if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
    const bool passed = RunNodeCheck();
    std::fflush(stdout);
    std::exit(passed ? 0 : 1);
  }
}
