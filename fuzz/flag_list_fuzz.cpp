// The flag list as found on disk: any bytes as TORVIK.LST are counted, read record by record
// and compacted. A short or broken list may end the run with a run-time error, never worse.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "shared/flaglist/flag_list.h"

namespace {

// Keeps every record whose name and file are not of the same length: a rule that reads both
// counted strings, whatever their length bytes say.
bool KeepUnevenRecords(const FlagRecord& record) {
  return record.UserName.Length() != record.FileToSend.Length();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile("TORVIK.LST", AsText(data, size));
  try {
    OpenFlagList();
    const int16_t count = CountFlags();
    for (int16_t i = 0; i < count; ++i) {
      ReadFlag();
      (void)FlagBuffer.UserName.View();
      (void)FlagBuffer.FileToSend.View();
      (void)FlagBuffer.DeleteFlag.View();
    }
    CloseFlagList();
    CompactFlagList(KeepUnevenRecords);
  } catch (const FuzzProgramEnded&) {
  }
  // A list left open by an end half way is closed, as the end of the program would close it.
  try {
    CloseFlagList();
  } catch (const FuzzProgramEnded&) {
  }
  return 0;
}
