// Line input as an operator types it: the input's bytes are terminal input (keys, escape
// sequences, UTF-8, Ctrl-\ as Ctrl-Break), GetLine edits a line at a capacity the input picks,
// in a window the input places, and the renderer draws the screen for a terminal of a size the
// input picks.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "shared/console/screen_render.h"
#include "tests/seams/console_seam.h"

namespace {

void Discard(const char*, size_t, void*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnterFuzzDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ConsoleStartUpForTest();
  const int capacity = data[0];
  const int left = 1 + data[1] % 80;
  const int top = 1 + data[2] % 25;
  SetWindow(left, top, 80, 25);
  SetRenderSize(20 + data[3] % 120, 10 + data[3] % 40);
  PushConsoleKeys(AsText(data + 4, size - 4));
  PushConsoleKey(KeyEvent{13, 0});  // Enter, so the line always ends
  try {
    WriteText("Prompt: ");
    const CountedString<255> line = GetLine(capacity);
    // GetLine takes at least one character: a capacity of 0 means 1.
    if (line.Length() > (capacity < 1 ? 1 : capacity)) abort();
    WriteText(line);
    EndLine();
  } catch (const FuzzProgramEnded&) {
    // Ctrl-Break among the keys, or the keys ran out: the program's end.
  }
  InvalidateScreen();
  RenderScreen(Console, Discard, nullptr);
  return 0;
}
