// A small program that uses the console the way both programs do, for tests in a terminal:
// the banner, coloured and blinking text, one edited line echoed back, then key reports
// ("key 0 scan 80" for a key without a character code) until q ends it with status 0. E ends
// it too: it shows "Pausing", keeps quiet for a second (or until a signal), writes one long line
// at row 24 and ends, so that a test can resize the terminal while no key is awaited.
#include <time.h>

#include "platform/program_end.h"
#include "shared/console/banner.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"

int main() {
  ConsoleStartUp();
  ClearWindow();
  DrawBanner();
  SetForeground(14);
  WriteText("Probe ready");
  EndLine();
  SetForeground(22);  // brown, blinking
  WriteText("BLINK");
  SetForeground(7);
  EndLine();
  WriteText("Line: ");
  CountedString<255> line = GetLine(40);
  WriteText("Got [");
  WriteText(line);
  WriteText("]");
  EndLine();
  for (;;) {
    WriteText("Key? ");
    uint8_t key = GetKey();
    if (key == 'q') EndProgram(0);
    if (key == 'E') {
      WriteText("Pausing");
      ConsoleIoFlush();
      const timespec quiet{1, 0};
      nanosleep(&quiet, nullptr);
      MoveCursor(1, 24);
      WriteText("Last line, written after the pause, reaching past column sixty......");
      EndProgram(0);
    }
    WriteText("key ");
    WriteNumber(key);
    if (key == 0) {
      WriteText(" scan ");
      WriteNumber(GetKey());
    }
    EndLine();
  }
}
