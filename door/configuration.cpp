#include "door/configuration.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "door/door_state.h"
#include "door/drop_files.h"
#include "platform/device_write.h"
#include "platform/dos_error.h"
#include "platform/dos_failure_words.h"
#include "platform/dos_path.h"
#include "platform/inherited_port.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"

namespace {

// The file is named as the screen names it; the cause by the path that was tried.
ConfigurationRead HaltMissing(std::string_view file, std::string_view path, DosError code) {
  ShowWarning({file, " not found, TORVIK Halting!!!"}, path,
              {DescribeDosFailure(code, path), "; nothing done"}, true);
  return ConfigurationRead{true, {}};
}

// A caller the drop file does not name can match no flag, or the wrong one: said aloud, and
// nothing is touched.
ConfigurationRead HaltNoCaller(const DropFile& drop) {
  const std::string_view file = DosLastComponent(drop.path.View());
  ShowWarning(
      {file, " names no caller, TORVIK Halting!!!"}, drop.path.View(),
      {"no caller's name (", DropFileCallerLines(drop.kind), " empty",
       drop.bareLineFeeds ? "; its lines end in LF alone: save it with CR LF line ends" : "",
       "); nothing done"},
      true);
  return ConfigurationRead{true, {}};
}

// A DOOR32.SYS line the door cannot read: no notice goes anywhere, rather than to a serial
// port that the drop file never named.
void WarnUnnamedLine(const DropFile& drop) {
  const bool telnet = drop.commType.View() == "2";
  ShowWarning({"Com Port not available!"}, drop.path.View(),
              {telnet ? "line 2, the telnet handle, \"" : "line 1, the comm type, \"",
               telnet ? drop.handle.View() : drop.commType.View(),
               telnet ? "\" is no descriptor" : "\" is not 0, 1 or 2",
               "; no notice is sent (--port names the caller's line)"});
}

// A node file whose name inside the node folder would pass 255 characters is never opened
// under a cut name: the run halts as for a missing file, and the cause gives the length.
ConfigurationRead HaltTooLong(const DoorOptions& options, std::string_view file) {
  ShowWarning({file, " not found, TORVIK Halting!!!"}, file,
              {NodeNameTooLong(options, file), "; nothing done"}, true);
  return ConfigurationRead{true, {}};
}

}  // namespace

ConfigurationRead ReadConfiguration(DoorRun& run) {
  CountedString<255> packetLine;
  CountedString<255> veldraPath;
  if (!NodeFileName(run.options, "VELDRA.CFG", veldraPath))
    return HaltTooLong(run.options, "VELDRA.CFG");
  bool veldraOpened = false;
  const DosError veldra = ReadVeldraPacketLine(run.options, packetLine, &veldraOpened);
  // VELDRA.CFG wins where it is there; without it only --packet names the packet.
  if (veldraOpened) {
    if (const IoResult io = WithCallSite(veldra); io.Failed()) return ConfigurationRead{false, io};
  } else if (run.options.packet.empty()) {
    return HaltMissing("VELDRA.CFG", veldraPath.View(), veldra);
  }

  DropFile drop;
  if (!FindDropFile(run.options, drop) && drop.path.Empty())
    return HaltTooLong(run.options, "SFDOORS.DAT");
  bool dropOpened = false;
  const DosError read = ReadDropFile(run.options, drop, &dropOpened);
  if (!dropOpened) return HaltMissing(DosLastComponent(drop.path.View()), drop.path.View(), read);
  if (const IoResult io = WithCallSite(read); io.Failed()) return ConfigurationRead{false, io};
  if (drop.caller.Empty()) return HaltNoCaller(drop);
  if (!TakePortOption(run.options, drop) && drop.line == CallerLine::Unnamed) {
    WarnUnnamedLine(drop);
    drop.line = CallerLine::Local;
  }

  PacketFault fault = PacketFault::None;
  if (!veldraOpened) fault = ExpandPacketOption(run.options.packet, drop, packetLine);
  const PacketFault named = MakePacketName(packetLine, run.packetName);
  if (fault == PacketFault::None) fault = named;
  run.packetNameWhole = fault == PacketFault::None &&
                        NodeFileName(run.options, run.packetName.View(), run.packetPath);
  run.packetFromOption = !veldraOpened;

  run.callerName.Assign(drop.caller);
  run.portName.Assign(drop.port);
  run.dropFilePath.Assign(drop.path);
  run.callerChannel = drop.line;
  run.callerSocket = drop.socket;
  // A port that is no device writes into a file, which belongs to the node.
  char host[kHostPathMax];
  if (DosDeviceHost(run.portName.View(), host, sizeof host)) {
    run.portTarget.Assign(run.portName);
  } else if (!NodeFileName(run.options, run.portName.View(), run.portTarget)) {
    // A cut name would be another file: no notice is sent, as for a local caller.
    ShowWarning({"Com Port not available!"}, run.portName.View(),
                {NodeNameTooLong(run.options, run.portName.View()), "; no notice is sent"});
    run.portTarget.Clear();
    run.callerChannel = CallerLine::Local;
  }
  return {};
}

void PrepareCallerLine(const DoorRun& run) {
  // The entry lives as long as the program: the environment keeps a pointer to it.
  static char entry[300];
  const char digit = run.portName.Length() == 4 ? run.portName.chars[3] : '\0';
  if (digit >= '1' && digit <= '4') {
    char variable[] = "TORVIK_COMn";
    variable[sizeof variable - 2] = digit;
    const char* byHand = std::getenv(variable);
    const bool set = byHand != nullptr && *byHand != '\0';
    const std::string_view option = PortOptionDevice(run.options);
    if (!option.empty()) {
      std::snprintf(entry, sizeof entry, "%s=%.*s", variable, static_cast<int>(option.size()),
                    option.data());
      (void)SetEnvironmentEntry(entry);
    } else if (!set && run.callerChannel == CallerLine::Socket) {
      std::snprintf(entry, sizeof entry, "%s=/dev/fd/%d", variable, run.callerSocket);
      (void)SetEnvironmentEntry(entry);
    } else if (!set && run.callerChannel == CallerLine::StandardStreams) {
      std::snprintf(entry, sizeof entry, "%s=/dev/stdout", variable);
      (void)SetEnvironmentEntry(entry);
    }
    // A connection that fails leaves the port unopenable: "Com Port not available!".
    (void)ConnectTcpPortVariable(digit, DeviceWriteTimeoutMs());
  }
  KeepStandardOutputForPorts();
}
