#include "manager/setting_warnings.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "shared/settings/settings_table.h"

namespace {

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
  for (const Setting& setting : Settings()) {
    if ((setting.readers & kReadByManager) == 0) continue;
    const char* value = ValueNotTaken(setting);
    if (value == nullptr) continue;
    // Built whole and written at once, so that it never mixes with another program's line.
    const std::string line = std::string("flagmgr: ") + setting.variable + ": \"" + Shown(value) +
                             "\"" + setting.notTaken + "; ignored\n";
    std::fputs(line.c_str(), stderr);
  }
}
