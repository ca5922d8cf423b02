// The BBS's files as the door reads them: the input is split at its first byte 0xFF into
// VELDRA.CFG and a drop file, SFDOORS.DAT, DOOR32.SYS or DOOR.SYS by the input's length (a
// missing second half leaves no drop file), and the door reads its values from them. The values
// keep to their capacities.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/configuration.h"
#include "door/door_state.h"
#include "fuzz/fuzz_support.h"
#include "shared/console/console.h"
#include "tests/seams/console_seam.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input = AsText(data, size);
  const size_t split = input.find('\xFF');
  WriteFuzzFile("VELDRA.CFG", input.substr(0, split));
  // The second half is each kind of drop file in turn, by the input's length.
  const char* const kinds[] = {"SFDOORS.DAT", "DOOR32.SYS", "DOOR.SYS"};
  for (const char* kind : kinds) (void)unlink(kind);
  if (split != std::string_view::npos) {
    WriteFuzzFile(kinds[input.size() % 3], input.substr(split + 1));
  }
  ConsoleStartUpForTest();
  // A missing file halts the door with its message, as it should: its values are not read.
  DoorRun run;
  const ConfigurationRead read = ReadConfiguration(run);
  if (read.halted || read.io.Failed()) return 0;
  if (run.packetName.Length() > 40 || run.callerName.Length() > 40 || run.portName.Length() > 4)
    abort();
  if (run.portName.Length() < 3) abort();  // "COM" and what line 6 gave
  return 0;
}
