#include "door/configuration.h"

#include <string_view>

#include "door/door_state.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "platform/text_line.h"
#include "shared/console/console.h"

namespace {

TextFile ConfigFile;

template <int Capacity>
void ReadLineInto(CountedString<Capacity>& value) {
  ReadTextLine(ConfigFile, value);
}

void SkipLines(int count) {
  CountedString<1> ignored;
  for (int i = 0; i < count; ++i) ReadLineInto(ignored);
}

[[noreturn]] void HaltMissing(std::string_view message) {
  WriteText(message);
  Bell();
  EndLine();
  EndProgram(0);
}

}  // namespace

bool MakePacketName(const CountedString<255>& line, CountedString<40>& packet) {
  constexpr std::string_view kExtension = ".QWK";
  packet.Assign(line.View().substr(0, 40));
  packet.Append(kExtension);
  return static_cast<size_t>(line.Length()) + kExtension.size() <= 40;
}

void ReadConfiguration() {
  if (TextOpenRead(ConfigFile, "VELDRA.CFG") != kDosOk) {
    HaltMissing("VELDRA.CFG not found, TORVIK Halting!!!");
  }
  SkipLines(4);
  CountedString<255> packetLine;
  ReadLineInto(packetLine);
  PacketNameWhole = MakePacketName(packetLine, PacketName);
  CheckIo(TextClose(ConfigFile));

  if (TextOpenRead(ConfigFile, "SFDOORS.DAT") != kDosOk) {
    HaltMissing("SFDOORS.DAT not found, TORVIK Halting!!!");
  }
  SkipLines(1);
  ReadLineInto(CallerName);
  SkipLines(3);
  CountedString<4> portNumber;
  ReadLineInto(portNumber);
  PortName.Assign("COM");
  PortName.Append(portNumber);
  CheckIo(TextClose(ConfigFile));

  CallerName.UpperCase();
}
