#include "shared/screens/prompts.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "shared/console/console.h"
#include "tests/console/console_fixture.h"

namespace {

using Prompts = ConsoleTest;

TEST_F(Prompts, PausePromptTakesOneKeyAndLeavesAScanCodeForTheNextRead) {
  SetForeground(14);
  PushConsoleKey(Special(0x48));
  PushConsoleKey(KeyEvent{'n', 0});
  PausePrompt();
  EXPECT_EQ(RowText(2, 1, 31), "Press Any Key to Continue. . . ");
  EXPECT_EQ(AttrAt(1, 2), 0x0E);
  EXPECT_EQ(WhereRow(), 3);
  EXPECT_EQ(AskKey(), 0x48);  // the pending scan code, at once
  EXPECT_EQ(WhereRow(), 4);
  EXPECT_FALSE(IsYes(AskKey()));
}

TEST_F(Prompts, OnlyYAnswersYes) {
  EXPECT_TRUE(IsYes('y'));
  EXPECT_TRUE(IsYes('Y'));
  const uint8_t others[] = {'n', 'N', 'j', '\r', 0, 27};
  for (uint8_t key : others) EXPECT_FALSE(IsYes(key)) << int{key};
}

}  // namespace
