// flagdoor --check, the checks of the environment: COMSPEC, the programs on PATH, and the folder
// that will hold the packet.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "door/check/node_checks.h"
#include "door/packet_folder.h"
#include "door/run_command.h"
#include "platform/counted_string.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"
#include "platform/search_path.h"

namespace node_check {

char UnmappedDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return 0;
  const char letter = DosUpper(name[0]);
  if (letter < 'A' || letter > 'Z') return 0;
  char variable[] = "TORVIK_DRIVE_X";
  variable[sizeof variable - 2] = letter;
  const char* folder = std::getenv(variable);
  return folder && *folder ? '\0' : letter;
}

void CheckComspec() {
  // Looked up as the door looks it up, and taken whole, as the door runs it.
  const std::string_view comspec = FindEnvironmentValue("comspec");
  if (FindEnvironmentEntry("comspec") == nullptr) {
    const std::string_view installed = InstalledInterpreter();
    if (installed.empty()) {
      Report("FAIL",
             "COMSPEC is not set and no doscmd is installed beside flagdoor: set COMSPEC to the "
             "Linux path of doscmd; without it no notice reaches the caller and no file is sent");
      return;
    }
    Report("OK", "COMSPEC is not set: the door runs the doscmd beside it, %.*s",
           static_cast<int>(installed.size()), installed.data());
    return;
  }
  if (comspec.empty()) {
    Report("FAIL",
           "COMSPEC is empty: set COMSPEC to the Linux path of doscmd, or unset it for the "
           "doscmd beside flagdoor; as it is, no notice reaches the caller and no file is sent");
    return;
  }
  if (comspec.size() > static_cast<size_t>(kInterpreterPathLimit)) {
    Report("FAIL",
           "COMSPEC is longer than %d characters: the door runs no such path; give doscmd a "
           "shorter one (a symbolic link will do)",
           kInterpreterPathLimit);
    return;
  }
  const std::string value(comspec);
  ResolvedName host;
  if (ResolveDosName(comspec, host) != DosError::Ok || !IsExecutableFile(host.host)) {
    const bool dosStyle = UnmappedDrive(comspec) != 0 || value.find('\\') != std::string::npos;
    Report("FAIL",
           "COMSPEC=%s %s: set COMSPEC to the Linux path of doscmd "
           "(/usr/libexec/torvik/doscmd when installed)",
           value.c_str(),
           dosStyle ? "is a DOS path, not a Linux one" : "names no program that can be run");
    return;
  }
  if (!LooksLikeDoscmd(host.host)) {
    Report("WARN",
           "COMSPEC=%s is not doscmd: the door's notices and archiver lines are doscmd's "
           "commands (installed as /usr/libexec/torvik/doscmd)",
           value.c_str());
    return;
  }
  Report("OK", "COMSPEC=%s runs %s", value.c_str(), host.host);
}

// doscmd finds pkzip case-blind, beside itself first; pkzip finds zip by its exact name.
void CheckOnPath(const char* program, bool caseBlind, const char* hint) {
  const char* searchPath = std::getenv("PATH");
  char found[kHostPathMax];
  if (caseBlind) {
    // The interpreter the door runs looks beside itself first.
    ResolvedName interpreter;
    const std::string_view path = InterpreterPath();
    if (!path.empty() && path.size() <= static_cast<size_t>(kInterpreterPathLimit) &&
        ResolveDosName(path, interpreter) == DosError::Ok) {
      char* slash = std::strrchr(interpreter.host, '/');
      if (slash != nullptr) {
        *slash = '\0';
        if (FindOnSearchPath(program, interpreter.host, true, found)) {
          Report("OK", "%s found beside the interpreter: %s", program, found);
          return;
        }
      }
    }
  }
  // pkzip looks for zip in the usual folders when there is no PATH; doscmd looks nowhere.
  const char* fallback = caseBlind ? "" : kDefaultSearchPath;
  if (FindOnSearchPath(program, searchPath ? searchPath : fallback, caseBlind, found)) {
    Report("OK", "%s found on PATH%s: %s", program,
           searchPath ? "" : " (not set: the usual folders)", found);
  } else {
    Report("FAIL", "%s not found on PATH: %s", program, hint);
  }
}

namespace {

// An existing packet must be writable and not marked read-only (pkzip refuses it); a new one
// needs a folder this user may create files in.
bool PacketWritable(const char* host) {
  struct stat info {};
  if (stat(host, &info) == 0) {
    return access(host, W_OK) == 0 && !(S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0);
  }
  char folder[kHostPathMax];
  std::snprintf(folder, sizeof folder, "%s", host);
  char* slash = std::strrchr(folder, '/');
  if (slash == nullptr) return access(".", W_OK | X_OK) == 0;
  if (slash == folder)
    slash[1] = '\0';
  else
    *slash = '\0';
  return access(folder, W_OK | X_OK) == 0;
}

// A packet whose folder is not there: made by the door inside the node's folder for --packet,
// when this user may write where it is made; otherwise it must be created by hand.
void ReportMissingPacketFolder(const DropFiles& drop) {
  const std::string_view packet = drop.packetPath.View();
  int missing = 0;
  char deepest[kHostPathMax];
  if (drop.packetFromOption &&
      WalkPacketFolders(drop.options, drop.packet.View(), false, &missing, deepest)) {
    const bool writable = access(deepest, W_OK | X_OK) == 0;
    Report(
        writable ? "OK" : "FAIL",
        "packet \"%.*s\": %d folder%s missing, which the door makes inside %s at the first "
        "delivery%s",
        static_cast<int>(packet.size()), packet.data(), missing, missing == 1 ? " is" : "s are",
        deepest,
        writable ? "" : ", but this user cannot write there: make it writable for the door's user");
    return;
  }
  Report("FAIL",
         "packet \"%.*s\": its folder does not exist; create it or fix the packet's name (the "
         "door makes the folders of a --packet name only inside the node folder, without ..)",
         static_cast<int>(packet.size()), packet.data());
}

}  // namespace

// The folder that will hold the packet: every directory on the way must be there, or be one
// the door makes.
void CheckPacketFolder(const DropFiles& drop) {
  if (!drop.packetRead) return;
  const std::string_view packet = drop.packetPath.View();
  if (const char drive = UnmappedDrive(packet)) {
    Report("FAIL",
           "packet \"%.*s\": drive %c: is not mapped; set TORVIK_DRIVE_%c to the folder that "
           "stands for %c:",
           static_cast<int>(packet.size()), packet.data(), drive, drive, drive);
    return;
  }
  ResolvedName host;
  if (ResolveDosName(packet, host) != DosError::Ok) {
    ReportMissingPacketFolder(drop);
    return;
  }
  if (!PacketWritable(host.host)) {
    Report("FAIL",
           "packet \"%.*s\": %s cannot be written by this user: pkzip would fail and every flag "
           "stay; make it (or its folder) writable for the door's user",
           static_cast<int>(packet.size()), packet.data(), host.host);
    return;
  }
  Report("OK", "packet \"%.*s\" goes to %s", static_cast<int>(packet.size()), packet.data(),
         host.host);
  // "/c pkzip PACKET FILE -o" must fit the 126 characters of a command tail.
  const bool quoted = packet.find_first_of(" \"") != std::string_view::npos;
  const int room = kCommandTailLimit - 13 - static_cast<int>(packet.size()) - (quoted ? 2 : 0);
  if (room < 35) {
    Report("WARN",
           "packet \"%.*s\": a flagged file name of more than %d characters does not fit the "
           "archiver's command with it and is never sent; shorten the node folder's path",
           static_cast<int>(packet.size()), packet.data(), room < 0 ? 0 : room);
  }
}

}  // namespace node_check
