#include "door/door_arguments.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "door/door_state.h"
#include "door/node_check.h"
#include "platform/dos_path.h"
#include "platform/program_info.h"

namespace {

constexpr const char* kUsage =
    "Usage: flagdoor [--node DIR] [--drop FILE] [--packet NAME] [--caller handle|real]\n"
    "                [--check | --help | --version]\n"
    "\n"
    "Run by the BBS for one caller, in the board's folder (TORVIK.LST, torvik.LOG): finds\n"
    "the caller's first flag, has pkzip add the file to the caller's QWK packet through the\n"
    "command interpreter, clears the flags, logs the delivery and tells the caller. The drop\n"
    "file (SFDOORS.DAT, else DOOR32.SYS, else DOOR.SYS) names the caller and the line;\n"
    "VELDRA.CFG, else --packet, names the packet. Other arguments not starting with --\n"
    "are ignored.\n"
    "\n"
    "  --node DIR       the node's folder: its drop files, VELDRA.CFG and packet are there\n"
    "  --drop FILE      the drop file itself; its folder is the node's unless --node is given\n"
    "  --packet NAME    the packet's base name when there is no VELDRA.CFG; {user} and\n"
    "                   {node} stand for the user's record and the node's number\n"
    "  --caller WHICH   handle (the default) or real: which name of DOOR32.SYS or DOOR.SYS\n"
    "                   is the caller's\n"
    "  --check          check the node's set-up, one line per check; sends, writes and\n"
    "                   changes nothing; exit status 0 only when every check passes\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "Environment:\n"
    "  TORVIK_NODE, TORVIK_PACKET, TORVIK_CALLER  as --node, --packet, --caller (the\n"
    "                       option wins)\n"
    "  COMSPEC              the command interpreter doscmd, as a Linux path; when unset,\n"
    "                       the doscmd installed beside flagdoor\n"
    "  PATH                 must find Info-ZIP zip (and pkzip, unless beside doscmd)\n"
    "  TORVIK_COM1..4       the device of each COM port (default /dev/ttyS0../dev/ttyS3);\n"
    "                       /dev/fd/N reaches the inherited descriptor N (socket, pipe, pty);\n"
    "                       /dev/stdout reaches the caller on the door's standard output;\n"
    "                       tcp:HOST:PORT connects to the BBS once per run\n"
    "  TORVIK_DRIVE_X       the folder that drive X: stands for\n"
    "  TORVIK_WRITE_TIMEOUT how long one notice may wait for the caller's line, in seconds\n"
    "                       (fractions allowed; 10 when unset); then the notice is lost and\n"
    "                       the run goes on\n"
    "  TORVIK_CONSOLE=none  no local screen (also when the caller's port is this terminal)\n"
    "  TORVIK_CHARSET       utf8, ascii or cp437: how the local screen draws its box and\n"
    "                       block characters (default: utf8 in a UTF-8 locale, else ascii)\n";

[[noreturn]] void Refuse(const char* format, const char* argument) {
  std::fprintf(stderr, "flagdoor: ");
  std::fprintf(stderr, format, argument);
  std::fprintf(stderr, " (flagdoor --help lists the options)\n");
  std::exit(2);
}

// "--name VALUE" or "--name=VALUE": the value, or null when `argument` is not this option.
const char* OptionValue(const char* name, int argc, char** argv, int& index) {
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
  if (*value == '\0' || std::strncmp(value, "--", 2) == 0) Refuse("%s needs a value", name);
  return value;
}

struct ValuedOption {
  const char* name;
  const char** value;
};

// Takes argv[index] (and its value) when it is one of `options`.
template <size_t Count>
bool TakeValueOption(int argc, char** argv, int& index, const ValuedOption (&options)[Count]) {
  for (const ValuedOption& option : options) {
    if (const char* value = OptionValue(option.name, argc, argv, index)) {
      *option.value = value;
      return true;
    }
  }
  return false;
}

bool TakeCallerChoice(const char* value) {
  if (DosNamesEqual(value, "real")) return true;
  if (DosNamesEqual(value, "handle")) return false;
  Refuse("--caller takes handle or real, not \"%s\"", value);
}

std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The folder part of a file's name, "" for a bare name.
std::string_view FolderOf(std::string_view name) {
  const size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? std::string_view() : name.substr(0, cut + 1);
}

}  // namespace

void AnswerDoorArguments(int argc, char** argv) {
  AnswerInfoRequest(argc, argv, "flagdoor", kUsage);
  bool check = false;
  const char* node = nullptr;
  const char* drop = nullptr;
  const char* packet = nullptr;
  const char* caller = nullptr;
  const ValuedOption valued[] = {
      {"--node", &node}, {"--drop", &drop}, {"--packet", &packet}, {"--caller", &caller}};
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--", 2) != 0) continue;  // a BBS's own argument
    if (std::strcmp(argument, "--check") == 0) {
      check = true;
    } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "--version") == 0) {
      char* asked[] = {argv[0], argv[i], nullptr};
      AnswerInfoRequest(2, asked, "flagdoor", kUsage);
    } else if (!TakeValueOption(argc, argv, i, valued)) {
      Refuse("unknown option %s: nothing was done", argument);
    }
  }
  DropFileOption = drop != nullptr ? drop : "";
  NodeFolder = node != nullptr ? node : Variable("TORVIK_NODE");
  if (NodeFolder.empty()) NodeFolder = FolderOf(DropFileOption);
  PacketOption = packet != nullptr ? packet : Variable("TORVIK_PACKET");
  CallerByRealName = caller != nullptr ? TakeCallerChoice(caller)
                                       : DosNamesEqual(Variable("TORVIK_CALLER"), "real");
  if (check) {
    const bool passed = RunNodeCheck();
    std::fflush(stdout);
    std::exit(passed ? 0 : 1);
  }
}
