// The flag list as found on disk: any bytes as TORVIK.LST are counted, read record by record
// and compacted. A short or broken list may fail an operation with its code, never worse.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "shared/flaglist/flag_list.h"

namespace {

// Keeps every record whose name and file are not of the same length: a rule that reads both
// counted strings, whatever their length bytes say.
bool KeepUnevenRecords(const FlagRecord& record, const void* /*key*/) {
  return record.UserName.Length() != record.FileToSend.Length();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile("TORVIK.LST", AsText(data, size));
  // Any bytes are a list: every step either works or returns its code, and the list is
  // closed again whichever way the scan ended.
  int16_t count = 0;
  if (OpenFlagList() != DosError::Ok) return 0;
  DosError code = CountFlags(count);
  for (int16_t i = 0; code == DosError::Ok && i < count; ++i) {
    code = ReadFlag();
    (void)FlagBuffer.UserName.View();
    (void)FlagBuffer.FileToSend.View();
    (void)FlagBuffer.DeleteFlag.View();
  }
  (void)CloseFlagList();
  if (code == DosError::Ok) (void)CompactFlagList(KeepUnevenRecords, nullptr);
  return 0;
}
