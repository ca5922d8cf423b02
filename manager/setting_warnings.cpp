#include "manager/setting_warnings.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/device_write.h"
#include "platform/terminal.h"
#include "shared/console/screen_charset.h"

namespace {

bool WriteTimeoutTaken(const char* value) {
  int ms = 0;
  return WriteTimeoutFromText(value, &ms);
}

bool CharsetTaken(const char* value) {
  ScreenCharset charset = ScreenCharset::Ascii;
  return ScreenCharsetNamed(value, &charset);
}

// Each setting with the reading of the code that uses it, and what it takes, in the words of
// flagdoor --check.
struct Setting {
  const char* variable;
  bool (*taken)(const char* value);
  const char* takes;
};

constexpr Setting kSettings[] = {
    {"TORVIK_WRITE_TIMEOUT", WriteTimeoutTaken,
     " is not a number of seconds above 0 and up to 86400"},
    {"TORVIK_CONSOLE", TurnsTerminalOff, ": only none is taken (in small letters)"},
    {"TORVIK_CHARSET", CharsetTaken, " is none of utf8, ascii or cp437"},
};

// Enough of a value to know it by, on one line: control bytes as blanks, a long one cut.
std::string Shown(std::string_view value) {
  constexpr size_t kShown = 60;
  std::string shown;
  for (const char ch : value.substr(0, kShown)) {
    shown += static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
  }
  if (value.size() > kShown) shown += "...";
  return shown;
}

}  // namespace

void WarnOfSettingsNotTaken() {
  for (const Setting& setting : kSettings) {
    const char* value = std::getenv(setting.variable);
    // Unset and empty are alike to every reader: the setting's default.
    if (value == nullptr || *value == '\0' || setting.taken(value)) continue;
    // Built whole and written at once, so that it never mixes with another program's line.
    const std::string line = std::string("flagmgr: ") + setting.variable + ": \"" + Shown(value) +
                             "\"" + setting.takes + "; ignored\n";
    std::fputs(line.c_str(), stderr);
  }
}
