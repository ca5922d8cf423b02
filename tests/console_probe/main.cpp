// A small program that uses the console the way both programs do, for tests in a terminal:
// the banner, coloured and blinking text, one edited line echoed back, then key reports
// ("key 0 scan 80" for a key without a character code) until q ends it with status 0. E ends
// it too: it shows "Pausing", keeps quiet until the terminal's size changes (5 s at most),
// writes one long line at row 24 and ends, so that a test can resize the terminal while no key
// is awaited.
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "shared/screens/banner.h"

namespace {

void WaitForAResize() {
  winsize start{};
  ioctl(STDOUT_FILENO, TIOCGWINSZ, &start);
  const timespec poll{0, 10L * 1000 * 1000};
  for (int tries = 0; tries < 500; ++tries) {
    winsize now{};
    ioctl(STDOUT_FILENO, TIOCGWINSZ, &now);
    if (now.ws_col != start.ws_col || now.ws_row != start.ws_row) return;
    nanosleep(&poll, nullptr);
  }
}

}  // namespace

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
      WaitForAResize();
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
