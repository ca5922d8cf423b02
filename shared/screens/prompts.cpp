// Prompts both programs share: the pause prompt and one-key questions.
#include "shared/screens/prompts.h"

#include "shared/console/console.h"

void PausePrompt() {
  EndLine();
  WriteText("Press Any Key to Continue. . .");
  EndLine();
  GetKey();
}

uint8_t AskKey() {
  const uint8_t key = GetKey();
  EndLine();
  return key;
}

bool IsYes(uint8_t key) {
  return key == 'y' || key == 'Y';
}
