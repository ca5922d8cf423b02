// Prompts both programs share: the pause prompt and one-key questions.
#include "shared/console/prompts.h"

#include "shared/console/console.h"
#include "shared/console/console_io.h"

// Writes short prompts into the console model; where an answer is needed, GetKey's wait draws
// them.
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

void ShowFlagListWait() {
  if (WhereColumn() != 1) EndLine();
  WriteText("Waiting for TORVIK.LST: another program is using it. . .");
  EndLine();
  // No key wait follows here to draw the model, so the notice must be flushed explicitly.
  ConsoleIoFlush();
}
