/*
 * Turns the command line and the TORVIK_ variables into the DoorOptions that the rest of the run
 * reads, or ends the process. AnswerDoorArguments collects the raw values in one pass over argv,
 * enters the board folder, and only then settles each option against its variable. The helpers
 * check single values and do not return on a bad one: a refusal goes to the system log and to
 * standard error, and exits with status 2. The settled options are views into argv and the
 * environment, so that storage must stay in place while they are in use.
 */
#include "door/door_arguments.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "door/check/node_check.h"
#include "door/door_state.h"
#include "door/node_port_files.h"
#include "platform/board_folder.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"
#include "platform/program_info.h"
#include "platform/system_log.h"
#include "platform/tcp_port.h"

namespace {

constexpr const char* kUsage =
    "Usage: flagdoor [--board DIR] [--node DIR] [--drop FILE] [--packet NAME]\n"
    "                [--caller WHICH] [--port LINE] [--check | --help | --version]\n"
    "\n"
    "Run by the BBS for one caller, in the board's folder (TORVIK.LST, torvik.LOG):\n"
    "finds the caller's first flag, has pkzip add the file to the caller's QWK\n"
    "packet through the command interpreter, clears the flags, logs the delivery and\n"
    "tells the caller. The drop file (SFDOORS.DAT, else DOOR32.SYS, else DOOR.SYS)\n"
    "names the caller and the line; VELDRA.CFG, else --packet, names the packet.\n"
    "Other arguments are ignored, but an unknown one starting with -- is refused.\n"
    "\n"
    "  --board DIR     the board's folder, entered first: the list, the log and\n"
    "                  every relative name (--node too) are found in it\n"
    "  --node DIR      the node's folder: drop file, VELDRA.CFG, packet, port file\n"
    "  --drop FILE     the drop file itself; its folder is the node's unless --node\n"
    "  --packet NAME   the packet's base name where there is no VELDRA.CFG; {user}\n"
    "                  and {node} stand for the user's record and the node's number\n"
    "  --caller WHICH  handle (the default) or real: the name of DOOR32.SYS or\n"
    "                  DOOR.SYS that is the caller's\n"
    "  --port LINE     the caller's line for this run, over the drop file's and any\n"
    "                  TORVIK_COMn: /dev/fd/N (a descriptor the BBS hands the door),\n"
    "                  tcp:HOST:PORT, stdio (the door's own standard output; the\n"
    "                  local screen stays off it), or a device or file\n"
    "  --check         check the node's set-up, one line per check; sends, writes\n"
    "                  and changes nothing; status 0 only when every check passes\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "Environment:\n"
    "  TORVIK_BOARD, TORVIK_NODE, TORVIK_PACKET, TORVIK_CALLER  as --board,\n"
    "                       --node, --packet, --caller (the option wins)\n"
    "  COMSPEC              the command interpreter doscmd, as a Linux path; when\n"
    "                       unset, the doscmd installed beside flagdoor\n"
    "  PATH                 must find Info-ZIP zip (and pkzip, unless beside doscmd)\n"
    "  TORVIK_COM1..4       the device of each COM port (default /dev/ttyS0..3);\n"
    "                       /dev/fd/N reaches the inherited descriptor N (socket,\n"
    "                       pipe, pty); /dev/stdout the caller on the door's\n"
    "                       standard output; tcp:HOST:PORT connects to the BBS\n"
    "                       once per run\n"
    "  TORVIK_DRIVE_X       the folder that drive X: stands for\n"
    "  TORVIK_WRITE_TIMEOUT how long one notice may wait for the caller's line, in\n"
    "                       seconds (fractions allowed; 10 when unset); then the\n"
    "                       notice is lost and the run goes on\n"
    "  TORVIK_CONSOLE=none  no local screen (also when the caller's port is this\n"
    "                       terminal)\n"
    "  TORVIK_CHARSET       utf8, ascii or cp437: how the local screen draws its box\n"
    "                       and block characters (default: utf8 in a UTF-8 locale,\n"
    "                       else ascii)\n";

// A door entry's mistake reaches the system log too: a board may show the door's standard
// error to nobody.
[[noreturn]] void Refuse(const char* format, const char* argument) {
  static char line[600];
  const int n = std::snprintf(line, sizeof line, format, argument);
  // snprintf returns the length it wanted, which may exceed the buffer, so the count is clamped
  // before it serves as an offset. A wanted length of 700 gives 599: the hint then has room for
  // its terminator alone and is dropped, while the cut message stays whole as a string.
  const size_t used = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof line - 1);
  std::snprintf(line + used, sizeof line - used, " (flagdoor --help lists the options)");
  SystemLogLine(SystemLogLevel::Warning, line);
  std::fprintf(stderr, "flagdoor: %s\n", line);
  std::exit(2);
}

// "--name VALUE" or "--name=VALUE": the value, or null when `argument` is not this option.
const char* OptionValue(const char* name, int argc, char** argv, int& index) {
  // Moves `index` only for the two-argument form, so that the caller's loop steps over the value.
  // A longer word that merely begins with the name, such as "--portable" for "--port", is no
  // match: the character after the name must be '=' or the end.
  const char* argument = argv[index];
  const size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return nullptr;
  const char* value = nullptr;
  if (argument[length] == '=') {
    value = argument + length + 1;
  } else if (argument[length] == '\0') {
    if (index + 1 >= argc) Refuse("%s needs a value", name);
    value = argv[++index];
  } else {
    return nullptr;
  }
  // A value that begins with "--" counts as forgotten: in "--node --check" the second word must
  // not become a folder name. An empty value, as in "--drop=", is refused too.
  if (*value == '\0' || std::strncmp(value, "--", 2) == 0) Refuse("%s needs a value", name);
  return value;
}

// Pairs an option's name with the address of the pointer that receives its value. Giving an option
// twice overwrites the pointer, so the last one wins.
struct ValuedOption {
  const char* name;
  const char** value;
};

// Takes argv[index] (and its value) when it is one of `options`.
template <size_t Count>
bool TakeValueOption(int argc, char** argv, int& index, const ValuedOption (&options)[Count]) {
  for (const ValuedOption& option : options) {
    // Null can only mean "not this option" here, because OptionValue refuses an empty or absent
    // value itself.
    if (const char* value = OptionValue(option.name, argc, argv, index)) {
      *option.value = value;
      return true;
    }
  }
  return false;
}

// --port: stdio, /dev/fd/N, tcp:HOST:PORT with a numeric address, or any other device or file
// (a path the port's variable can hold).
const char* TakePortChoice(const char* value) {
  const std::string_view port = value;
  // PrepareCallerLine formats the port's device into a 300-byte entry: the 12 characters of
  // "TORVIK_COM1=", 255 of value and the terminator come to 268, so the longest value accepted
  // here fits uncut.
  if (port.size() > 255) Refuse("--port \"%s\" is longer than 255 characters", value);
  if (IsTcpPortName(port) && !ValidTcpPortName(port)) {
    Refuse(
        "--port \"%s\" is not tcp:HOST:PORT with a numeric address or localhost and a "
        "port of 1 to 65535",
        value);
  }
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  if (port.rfind("/dev/fd/", 0) == 0 && InheritedDescriptor(value) < 0) {
    Refuse("--port \"%s\" names no descriptor number", value);
  }
  return value;
}

bool TakeCallerChoice(const char* value) {
  if (DosNamesEqual(value, "real")) return true;
  if (DosNamesEqual(value, "handle")) return false;
  Refuse("--caller takes handle or real, not \"%s\"", value);
}

std::string_view Variable(const char* name) {
  // An unset variable and an empty one both come back as "", so callers need no null test.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The folder part of a file's name, "" for a bare name.
std::string_view FolderOf(std::string_view name) {
  // The separator is kept, so "/DOOR.SYS" gives "/" and not an empty name, which would read as no
  // folder at all.
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
}

// The board named by --board or TORVIK_BOARD is entered before anything else is looked at; a
// folder that cannot be entered does nothing, with status 2 as for a bad option.
void EnterBoard(const char* option, DoorOptions& options) {
  const char* folder = BoardFolderSetting(option);
  // With no board set, the door stays in the folder it was started in and options.board stays
  // empty.
  if (folder == nullptr) return;
  options.board = folder;
  const char* why = EnterBoardFolder(folder);
  if (why == nullptr) return;
  static char line[600];
  std::snprintf(line, sizeof line, "%s%s: the board folder: %s; nothing was done",
                option != nullptr ? "--board " : "TORVIK_BOARD=", folder, why);
  SystemLogLine(SystemLogLevel::Warning, line);
  std::fprintf(stderr, "flagdoor: %s\n", line);
  std::exit(2);
}

}  // namespace

void AnswerDoorArguments(int argc, char** argv, DoorOptions& options) {
  AnswerInfoRequest(argc, argv, "flagdoor", kUsage);
  bool check = false;
  const char* node = nullptr;
  const char* drop = nullptr;
  const char* packet = nullptr;
  const char* caller = nullptr;
  const char* board = nullptr;
  const char* port = nullptr;
  const ValuedOption valued[] = {{"--node", &node},     {"--drop", &drop}, {"--packet", &packet},
                                 {"--caller", &caller}, {"--port", &port}, {"--board", &board}};
  // TakeValueOption may advance `i` itself: for "--node /n1 --check" it goes from 1 to 2, and the
  // loop's own step then lands on --check.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--", 2) != 0) continue;  // a BBS's own argument
    if (std::strcmp(argument, "--check") == 0) {
      // Only noted here, so that options standing after --check still count.
      check = true;
    } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0) {
      // A command line of just the program and this one word, so the request is answered wherever
      // it stood among the arguments.
      char* asked[] = {argv[0], argv[i], nullptr};
      AnswerInfoRequest(2, asked, "flagdoor", kUsage);
    } else if (!TakeValueOption(argc, argv, i, valued)) {
      Refuse("unknown option %s: nothing was done", argument);
    }
  }
  // Waits for the end of the loop, since --board may stand anywhere and an unknown option must be
  // refused before the working folder changes.
  EnterBoard(board, options);
  // A drop file's name is used whole or not at all.
  if (drop != nullptr && std::strlen(drop) > 255) {
    Refuse("--drop \"%s\" is longer than 255 characters", drop);
  }
  // A string_view must not be built from a null pointer, hence the "" for an option not given.
  options.drop = drop != nullptr ? drop : "";
  options.node = node != nullptr ? node : Variable("TORVIK_NODE");
  // A set TORVIK_NODE therefore wins over the folder of --drop. With neither it nor --node,
  // "--drop /n2/DOOR.SYS" gives "/n2/", and a bare "DOOR.SYS" leaves the node empty.
  if (options.node.empty()) options.node = FolderOf(options.drop);
  options.packet = packet != nullptr ? packet : Variable("TORVIK_PACKET");
  options.port = port != nullptr ? TakePortChoice(port) : "";
  // Comes after the board, node and port are settled, because it is handed the options as they
  // stand.
  PutPortFilesInNode(options);
  // The option is strict and the variable is not: an unknown word after --caller is refused, while
  // in TORVIK_CALLER anything but "real" means the handle.
  options.callerByRealName = caller != nullptr ? TakeCallerChoice(caller)
                                               : DosNamesEqual(Variable("TORVIK_CALLER"), "real");
  // Runs last, on the same settled options a real run would get. Status 1 marks a failed check,
  // apart from the 2 of a refused command line.
  if (check) {
    const bool passed = RunNodeCheck(options);
    std::fflush(stdout);
    std::exit(passed ? 0 : 1);
  }
}
