// Text files as found on disk: any bytes are read line by line at a capacity the input picks,
// then opened for appending (which cuts an end-of-file mark in the last 128 bytes) and written.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "platform/dos_error.h"
#include "platform/text_file.h"

namespace {

TextFile Text;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int capacity = data[0];  // 0 to 255, as a counted string may ask
  WriteFuzzFile("GROUP.TXT", AsText(data + 1, size - 1));

  if (TextOpenRead(Text, "GROUP.TXT") != DosError::Ok) abort();
  char line[256];
  // Every line takes at least its line end, and reads past the end give empty lines: the
  // number of reads that can find text is bounded by the size.
  for (size_t read = 0; read <= size + 1; ++read) {
    int length = -1;
    if (TextReadLine(Text, line, capacity, &length) != DosError::Ok) abort();
    if (length < 0 || length > capacity) abort();
    DosError error = DosError::Ok;
    if (TextAtEnd(Text, &error)) break;
  }
  if (TextClose(Text) != DosError::Ok) abort();

  if (TextAppend(Text, "GROUP.TXT") != DosError::Ok) abort();
  if (TextWrite(Text, "appended") != DosError::Ok || TextWriteLineEnd(Text) != DosError::Ok)
    abort();
  if (TextClose(Text) != DosError::Ok) abort();
  return 0;
}
