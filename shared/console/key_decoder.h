// Turns the bytes a terminal sends into PC keys: a character code, or 0 with a scan code.
//
// Accepts the xterm (normal and application cursor mode), VT220, rxvt and Linux-console
// sequences, sequences split across reads, several keys in one read, UTF-8 (turned into code
// page 437; a character with no code page 437 byte is dropped), and a lone Esc once the input
// has been quiet for a short time. Unknown sequences are dropped whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared/console/key_event.h"

constexpr int kEscTimeoutMs = 40;

struct KeyDecoder {
  uint8_t pending[16];
  size_t pendingLength = 0;
  bool breakSeen = false;  // Ctrl-\ (byte 28) stands for Ctrl-Break
};

// Feeds bytes; writes up to `capacity` keys to `out` and returns how many. Bytes that might
// still begin a longer sequence wait in the decoder.
size_t DecodeKeys(KeyDecoder& decoder, const uint8_t* bytes, size_t size, KeyEvent* out,
                  size_t capacity);
// The input has been quiet for kEscTimeoutMs: what waits is decided now (a lone Esc is 27).
size_t FlushKeys(KeyDecoder& decoder, KeyEvent* out, size_t capacity);
