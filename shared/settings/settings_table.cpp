/*
 * Holds one constant table of environment variables and checks their current values against it.
 * Each row carries a test that wraps the parser or comparison for that variable, so a check needs
 * no rules of its own.
 */
#include "shared/settings/settings_table.h"

#include <cstdlib>

#include "platform/device_write.h"
#include "platform/dos_path.h"
#include "platform/terminal.h"
#include "shared/console/screen_charset.h"

namespace {

// Only whether the text parses matters here; the milliseconds are dropped.
bool WriteTimeoutTaken(const char* value) {
  int ms = 0;
  return WriteTimeoutFromText(value, &ms);
}

bool CharsetTaken(const char* value) {
  ScreenCharset charset = ScreenCharset::Ascii;
  return ScreenCharsetNamed(value, &charset);
}

// The door takes "real" for the real name, in any case; anything else is the handle.
bool CallerChoiceTaken(const char* value) {
  return DosNamesEqual(value, "handle") || DosNamesEqual(value, "real");
}

constexpr uint8_t kBoth = kReadByDoor | kReadByManager;

// Rows without a test carry no words either, since ValueNotTaken returns null for them before
// reading the environment.
constexpr Setting kSettings[] = {
    {"TORVIK_WRITE_TIMEOUT", kBoth, WriteTimeoutTaken,
     " is not a number of seconds above 0 and up to 86400",
     ": the door waits 10 seconds; set it to a number such as 5 or 0.5"},
    {"TORVIK_CONSOLE", kBoth, TurnsTerminalOff, ": only none is taken (in small letters)",
     "; the local screen is drawn"},
    {"TORVIK_CHARSET", kBoth, CharsetTaken, " is none of utf8, ascii or cp437",
     ": the locale chooses the local screen's characters"},
    {"TORVIK_CALLER", kReadByDoor, CallerChoiceTaken, " is neither handle nor real",
     ": the handle is the caller's name"},
    {"TORVIK_BOARD", kBoth, nullptr, nullptr, nullptr},
    {"TORVIK_NODE", kReadByDoor, nullptr, nullptr, nullptr},
    {"TORVIK_PACKET", kReadByDoor, nullptr, nullptr, nullptr},
    {"TORVIK_COMn", kBoth, nullptr, nullptr, nullptr},
    {"TORVIK_DRIVE_X", kBoth, nullptr, nullptr, nullptr},
};

}  // namespace

std::span<const Setting> Settings() {
  return kSettings;
}

// The result points into the environment, so it must not be freed, and a later setenv may
// invalidate it.
const char* ValueNotTaken(const Setting& setting) {
  if (setting.taken == nullptr) return nullptr;
  const char* value = std::getenv(setting.variable);
  // Empty text is ruled out before the test runs; TORVIK_CALLER=REAL gives null,
  // TORVIK_CALLER=both gives "both".
  if (value == nullptr || *value == '\0' || setting.taken(value)) return nullptr;
  return value;
}
