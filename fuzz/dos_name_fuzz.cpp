// DOS names mapped onto Linux paths: any bytes as a name, in a working directory holding a few
// files and a folder in mixed case, with a drive mapped. The host path always fits its buffer
// and ends in a NUL; comparisons are case-blind for a to z only.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "platform/dos_path.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzDirectory();
  (void)mkdir("Files", 0755);
  (void)mkdir("Files/Sub", 0755);
  WriteFuzzFile("Files/Report.Txt", "x");
  WriteFuzzFile("Files/REPORT.TXT", "x");
  WriteFuzzFile("TORVIK.LST", "");
  setenv("TORVIK_DRIVE_C", "Files", 1);
  setenv("TORVIK_COM1", "/dev/null", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view name = AsText(data, size);
  ResolvedName resolved;
  if (ResolveDosName(name, resolved) == DosError::Ok) {
    if (std::memchr(resolved.host, '\0', sizeof resolved.host) == nullptr) abort();
  }
  char host[kHostPathMax];
  if (DosDeviceHost(name, host, sizeof host) && std::memchr(host, '\0', sizeof host) == nullptr) {
    abort();
  }
  if (!DosNamesEqual(name, name)) abort();
  // Splitting the input in two: equality is symmetric.
  const std::string_view a = name.substr(0, size / 2), b = name.substr(size / 2);
  if (DosNamesEqual(a, b) != DosNamesEqual(b, a)) abort();
  return 0;
}
