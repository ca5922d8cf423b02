// What the tests of the group file commands (G, L, N, P) share: the pause line, a fixture
// that starts in the menu's window in a working directory of its own, and the check that a
// command read no key beyond those typed.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/manager/menu_test_support.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/support/temp_dir.h"

namespace group_files_test {

using namespace menu_test;

inline const std::string kPause = "Press Any Key to Continue. . .";

class GroupFiles : public ::testing::Test {
 protected:
  void SetUp() override { StartInMenuWindow(); }
  void TearDown() override { ClearDosFaults(); }
  TempDir dir;
};

// True when the command asked for no key beyond those typed: the next key read finds the
// queue empty, which the console takes as Ctrl-Break.
inline bool AllKeysUsed() {
  try {
    GetKey();
  } catch (const ProgramEnded& end) {
    return end.status == 255 && !end.runError;
  }
  return false;
}

}  // namespace group_files_test
