// Where the console model meets the outside: keys in, Ctrl-Break, and rendering out. The one
// piece of the console that knows both the model and the terminal.
//
// In a real run these talk to the terminal (platform/terminal.h) through the key decoder and
// the renderer, which is handed the model's frame. Started for tests (tests/seams) they talk to
// an in-memory key queue instead.
#pragma once

#include <string_view>

#include "shared/console/key_event.h"

// Starts the terminal side (or the test side); returns the terminal's height in rows (the
// test's `testRows` in tests), which the model makes its screen height (ScreenRowsFor).
int ConsoleIoStart(bool forTest, int testRows);
// Brings the terminal up to date from the model, puts the cursor where the model's cursor is,
// and waits for one key. Returns false when no key can ever come (no terminal and an empty
// test queue): the console then treats it as Ctrl-Break.
bool ConsoleIoWaitKey(KeyEvent& key);
// True when Ctrl-Break is pending (Ctrl-\ typed, or SIGINT/SIGTERM/SIGHUP). Polls the input
// without blocking; keys read on the way stay queued.
bool ConsoleIoBreakPending();
// True when the console reaches a real terminal (false without one, with TORVIK_CONSOLE=none,
// and in tests).
bool ConsoleIoHasTerminal();
// When `host` is the terminal the console draws on, lets it go, as TORVIK_CONSOLE=none would
// have: nothing of the screen is drawn there from then on, and no key is read from it.
void ConsoleIoLeaveTerminalShared(const char* host);
// The way out while only the size notice shows (a terminal below what the screen needs):
// `leave` is called when q, Esc or Ctrl-C is typed then, and ends the program as the program
// chooses. Without one those keys are dropped as every other key is.
void SetSizeNoticeLeave(void (*leave)());
// Drops every key waiting.
void ConsoleIoDiscardKeys();
// Brings the terminal up to date from the model (before a child program starts, for one).
void ConsoleIoFlush();
// Final render, cursor at the model's cursor, colours reset, terminal modes restored.
void ConsoleIoEnd();
// Tests: bytes as the terminal would send them, decoded by the key decoder.
void PushConsoleKeys(std::string_view terminalBytes);
// Tests: one decoded key directly.
void PushConsoleKey(KeyEvent key);
