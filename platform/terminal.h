// The local terminal: raw mode, size, bytes in and out, and Ctrl-Break from outside.
//
// When there is no controlling terminal, or TORVIK_CONSOLE=none, the terminal is absent:
// output goes nowhere, reads return nothing, and nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// Installs SIGINT/SIGTERM/SIGHUP handlers that flag a break (also when the terminal is absent),
// opens /dev/tty (unless TORVIK_CONSOLE=none), saves its modes, enters raw mode (no echo, no
// signals from keys, no output post-processing) and installs a SIGWINCH handler that flags a
// resize. Returns false when absent.
bool TerminalOpen();
// The one reading of TORVIK_CONSOLE: true when `setting` turns the terminal off, which only
// "none" does (in small letters); any other value leaves the terminal on.
bool TurnsTerminalOff(const char* setting);
// Rows and columns as the terminal reports them (25 x 80 when absent or unknown).
void TerminalSize(int* columns, int* rows);
void TerminalWrite(const char* bytes, size_t size);
// Waits up to `timeoutMs` (-1: forever) for input; returns the number of bytes read, 0 on
// timeout, or -1 when no input can ever come (absent terminal, end of input).
int TerminalRead(uint8_t* buffer, size_t capacity, int timeoutMs);
// True once SIGINT, SIGTERM or SIGHUP arrived.
bool TerminalBreakSignalled();
// True once after each SIGWINCH.
bool TerminalTakeResize();
// Restores the saved modes; safe to call more than once.
void TerminalRestore();
// True when `host` (a device path, or "/dev/fd/N" for an inherited descriptor) is the very
// terminal the console draws on. Looks at the device without opening it.
bool TerminalIsDevice(const char* host);
// Restores the saved modes and lets the terminal go: from here on it is absent.
void TerminalClose();
