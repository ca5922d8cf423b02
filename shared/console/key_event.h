// A key as the keyboard gives it: what the key decoder makes of terminal bytes and what the
// console's key queue holds.
#pragma once

#include <cstdint>

struct KeyEvent {
  uint8_t code;  // the character code, 0 for a key without one
  uint8_t scan;  // the PC scan code of a key without a character code
};
