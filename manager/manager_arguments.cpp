/*
 * Holds the help text and hands it, with the program's name, to the shared handler of information
 * requests. main makes this call before it enters the board's folder or looks at the list, so an
 * answer to --help or --version depends on neither. When the call returns, main goes on to the
 * command words or the menu.
 */
#include "manager/manager_arguments.h"

#include "platform/program_info.h"

// The header's extern declaration gives this const array external linkage; without that include it
// would be private to this file. The figures are typed in by hand: the cuts to 30 and 35, the
// group range 1 to 5 and the exit statuses 0 to 3 have to follow the code that sets them.
const char kFlagmgrUsage[] =
    "Usage: flagmgr                                        the menu\n"
    "       flagmgr add USER FILE [--delete] [--force]\n"
    "       flagmgr add-group N FILE [--delete] [--force]\n"
    "       flagmgr list [USER] [--json]\n"
    "       flagmgr clear USER\n"
    "       flagmgr --help | --version\n"
    "\n"
    "With no arguments: the operator's menu for the flag list TORVIK.LST and the group files\n"
    "TORVKGRP.1 to TORVKGRP.5, in the BBS's working directory, in a terminal of at least 80\n"
    "columns and 25 rows. Keys: A add a flag, C clear a user's flags, V view all flags, D delete\n"
    "all flags, G flag a group, L list a group, N new group, P purge a group, Q quit.\n"
    "\n"
    "With a command word, one job for a script, with no screen:\n"
    "  add        flags FILE for USER, as the menu's A does\n"
    "  add-group  flags FILE for every name in the group file TORVKGRP.N (N is 1 to 5), as G\n"
    "  list       every flag, or those of USER, one a line: user, delete flag, file,\n"
    "             separated by tabs, in the list's order\n"
    "  clear      removes every flag of USER, as C does; the list before is kept in TORVIK.BAK\n"
    "\n"
    "  --delete   the file is deleted once it has been sent (the flag says YES, else NO)\n"
    "  --force    flags a file that cannot be opened now\n"
    "  --json     the flags as a JSON array of {\"user\", \"delete\", \"file\"}\n"
    "  --         ends the options: the arguments after it are taken as they stand\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "Names and files are stored in capitals and cut to 30 and 35 characters; an argument of\n"
    "more than 40 is refused. Text is UTF-8 on the command line, code page 437 in the list.\n"
    "Exit status: 0 done, 1 refused or a file failed, 2 a bad command line,\n"
    "3 clear found no flag of USER.\n"
    "\n"
    "Environment:\n"
    "  TORVIK_CHARSET       utf8, ascii or cp437: how the screen draws its box and block\n"
    "                       characters (default: utf8 in a UTF-8 locale, else ascii)\n";

void AnswerManagerArguments(int argc, char** argv) {
  AnswerInfoRequest(argc, argv, "flagmgr", kFlagmgrUsage);
}
