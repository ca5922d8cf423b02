// The group number prompt and the group file names.
#include "manager/group_prompt.h"

#include <cstdint>

#include "shared/console/console.h"
#include "shared/screens/prompts.h"

namespace {

constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

}  // namespace

CountedString<10> GroupFileName(char digit) {
  CountedString<10> name;
  // These nine characters and the digit fill the string's ten exactly.
  name.Assign("TORVKGRP.");
  name.Append(digit);
  return name;
}

char AskGroupNumber(std::string_view questionLine, std::string_view prompt, bool enterOrEscEnds) {
  for (;;) {
    if (!questionLine.empty()) {
      WriteText(questionLine);
      EndLine();
    }
    WriteText(prompt);
    const uint8_t key = AskKey();
    if (key >= '1' && key <= '5') return static_cast<char>(key);
    // 0 cannot be mistaken for a group, as digits come back as characters ('1' is 49). Callers
    // that pass false never get 0 and use the result unchecked.
    if (enterOrEscEnds && (key == kEnter || key == kEsc)) return 0;
  }
}
