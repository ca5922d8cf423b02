#include "door/configuration.h"

#include <string_view>

#include "door/door_state.h"
#include "platform/dos_failure_words.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "platform/text_line.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"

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

[[noreturn]] void HaltMissing(std::string_view fileName, int code) {
  ShowWarning({fileName, " not found, TORVIK Halting!!!"}, fileName,
              {DescribeDosFailure(code, fileName), "; nothing done"}, true);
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
  if (const int code = TextOpenRead(ConfigFile, "VELDRA.CFG"); code != kDosOk) {
    HaltMissing("VELDRA.CFG", code);
  }
  SkipLines(4);
  CountedString<255> packetLine;
  ReadLineInto(packetLine);
  PacketNameWhole = MakePacketName(packetLine, PacketName);
  CheckIo(TextClose(ConfigFile));

  if (const int code = TextOpenRead(ConfigFile, "SFDOORS.DAT"); code != kDosOk) {
    HaltMissing("SFDOORS.DAT", code);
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
