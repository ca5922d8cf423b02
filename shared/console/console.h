// The console model: the screen's frame (screen_frame.h: the cells, the cursor, the bells)
// with the window, the current colours, the pending scan code and the line buffer.
//
// Every console operation changes this model; console_io.h hands its frame to the renderer
// and supplies the keys. Tests read the model.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/counted_string.h"
#include "shared/console/screen_frame.h"

struct ConsoleState : ScreenFrame {
  // The window, in 1-based screen coordinates, inclusive. The cursor (in the frame) is in
  // screen coordinates too, not window-relative.
  int winLeft = 1, winTop = 1, winRight = kScreenWidth, winBottom = kMinScreenRows;
  uint8_t attr = 0x07;
  uint8_t pendingScan = 0;
  // The line being typed (at most 126 characters) followed by its line end; kept from one
  // GetLine to the next for recall.
  uint8_t lineBuffer[128] = {};
};

extern ConsoleState Console;

// Console start-up: the terminal layer is started, the screen size taken from it (80 columns,
// 25 to kMaxScreenRows rows), the window set to the whole screen, colours light grey on black,
// no scan code pending, Ctrl-Break checking on.
void ConsoleStartUp();
// The model's half of the start-up, once the terminal side (console_io.h) has said how many
// rows it has: the screen, window, colours and line buffer reset, and the end handler set.
void ConsoleStartModel(int rows);

void ClearWindow();
void SetWindow(int left, int top, int right, int bottom);
void MoveCursor(int column, int row);  // window-relative
void SetForeground(uint8_t colour);
void SetBackground(uint8_t colour);
// Characters are code page 437 bytes. Codes 7, 8, 10 and 13 act as the console does with them.
void WriteText(std::string_view text);
template <int N>
void WriteText(const CountedString<N>& text) {
  WriteText(text.View());
}
// A character or a number is no text: WriteChar or WriteNumber says which it is.
void WriteText(int) = delete;
// One character, as WriteText writes each of its own.
void WriteChar(uint8_t ch);
inline void WriteChar(char ch) {
  WriteChar(static_cast<uint8_t>(ch));
}
// A wider integer is no character: WriteNumber writes it.
void WriteChar(int) = delete;
// `number` in plain decimal, a '-' before a negative one.
void WriteNumber(int number);
// A character is no number: WriteChar writes it.
void WriteNumber(char) = delete;
void EndLine();
// What a child program prints, put into the model as WriteText would, but without the
// Ctrl-Break check: a break must not end the program while the child is still running; it
// takes effect at the program's own next console write or key read.
void WriteChildOutput(std::string_view text);
// One key without echo; a key without a character code gives 0 and leaves its scan code
// pending for the next call.
uint8_t GetKey();
// An edited line, cut to `capacity` (1 to 255).
CountedString<255> GetLine(int capacity);
// The bell: character 7.
void Bell();
// Takes a pending Ctrl-Break now, as the next console write or key read would: for a program
// that waits without either.
void CheckConsoleBreak();

// The cursor relative to the window, as MoveCursor takes it.
int WhereColumn();
int WhereRow();
