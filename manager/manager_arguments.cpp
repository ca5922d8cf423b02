#include "manager/manager_arguments.h"

#include "platform/program_info.h"

namespace {

constexpr const char* kUsage =
    "Usage: flagmgr [--help | --version]\n"
    "\n"
    "The operator's menu for the flag list TORVIK.LST and the group files TORVKGRP.1 to\n"
    "TORVKGRP.5, in the BBS's working directory, in a terminal of at least 80 columns and\n"
    "25 rows. Keys: A add a flag, C clear a user's flags, V view all flags, D delete all\n"
    "flags, G flag a group, L list a group, N new group, P purge a group, Q quit.\n"
    "\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Environment:\n"
    "  TORVIK_CHARSET       utf8, ascii or cp437: how the screen draws its box and block\n"
    "                       characters (default: utf8 in a UTF-8 locale, else ascii)\n";

}  // namespace

void AnswerManagerArguments(int argc, char** argv) {
  AnswerInfoRequest(argc, argv, "flagmgr", kUsage);
}
