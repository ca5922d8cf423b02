// The main menu in process: its rows and colours, and which key starts which command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "manager/menu_commands.h"
#include "tests/manager/menu_rows.h"
#include "tests/manager/menu_test_support.h"
#include "tests/support/temp_dir.h"

using namespace menu_test;

namespace {

class Menu : public ::testing::Test {
 protected:
  void SetUp() override { StartInMenuWindow(); }
  TempDir dir;
};

TEST_F(Menu, KeysThatSelectNothingRedrawTheSameMenu) {
  TypeKeys("5\r\x1b q");
  MainMenu();
  for (int row = 1; row <= 10; ++row) EXPECT_EQ(WindowLine(row), kMenuRows[row - 1]) << row;
  for (int row = 11; row <= 17; ++row) EXPECT_EQ(WindowLine(row), "") << row;
  // The title alone is light blue on light grey, columns 30 to 46.
  EXPECT_EQ(WindowAttr(29, 1), 0x0B);
  for (int column = 30; column <= 46; ++column) EXPECT_EQ(WindowAttr(column, 1), 0x79) << column;
  EXPECT_EQ(WindowAttr(47, 1), 0x0B);
  EXPECT_EQ(WindowAttr(4, 3), 0x0B);
  // The key is not shown; the cursor waits after the prompt.
  EXPECT_EQ(WhereColumn(), 43);
  EXPECT_EQ(WhereRow(), 10);
}

TEST_F(Menu, EachKeyStartsItsCommandInEitherCase) {
  struct {
    const char* keys;
    bool scan;  // keys[0] is a scan code, sent after a 0
    const char* shown;
  } const cases[] = {
      {"A", false, "Enter User Name: "},
      {"a", false, "Enter User Name: "},
      {"c", false, "Enter User Name to Delete Flags: "},
      {"d", false, "Preparing to Delete ALL Files"},
      {"v", false, "Entries: 0"},
      {"g", false, "What Group Number Do You Wish to Send a File?"},
      {"l", false, "Enter the Group File You Wish to List: [1..5]? "},
      {"n", false, "Enter the Group File You Wish to Create: [1..5]? "},
      {"p", false, "Enter the Group File You Wish to Purge: [1..5]? "},
      {"\x50", true, "Enter the Group File You Wish to Purge: [1..5]? "},  // Down arrow
  };
  for (const auto& c : cases) {
    StartInMenuWindow();
    if (c.scan) {
      PressScanKey(static_cast<uint8_t>(c.keys[0]));
    } else {
      TypeKeys(c.keys);
    }
    // The keys run out inside the command, which ends the run as a break does, leaving the
    // command's screen standing.
    try {
      MainMenu();
      ADD_FAILURE() << c.keys << ": the menu returned";
    } catch (const ProgramEnded& end) {
      EXPECT_EQ(end.status, 255);
    }
    bool found = false;
    for (int row = 1; row <= 17; ++row)
      found = found || WindowRow(row).find(c.shown) != std::string::npos;
    EXPECT_TRUE(found) << "key " << c.keys << " should show \"" << c.shown << "\"";
  }
}

TEST_F(Menu, PageDownQuitsAlsoWhenItSatisfiesAPause) {
  PressScanKey(kPageDown);
  MainMenu();  // returns: 81 is the code of Q
  // At V's pause the key's 0 satisfies the prompt; its scan code is the next menu key.
  TypeKeys("v");
  PressScanKey(kPageDown);
  TypeKeys("Z");
  MainMenu();
  EXPECT_EQ(GetKey(), 'Z');
}

// The descriptors this process holds open.
int OpenDescriptors() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

// Every way out of every command closes what it opened: the flag list, the file that the
// existence test opened, the group file. A handle left open would go unnoticed otherwise.
TEST_F(Menu, EveryCommandClosesItsFilesOnEveryWayOut) {
  WriteFileBytes("REPORT.TXT", "x");
  WriteFileBytes("TORVKGRP.1", "ann\r\nbob\r\n");
  struct {
    const char* label;
    void (*command)();
    const char* keys;
  } const cases[] = {
      {"A empty name", AddUserFlag, "\r"},
      {"A empty file", AddUserFlag, "Ann\r\ry"},
      {"A found", AddUserFlag, "Ann\rreport.txt\ry"},
      {"A missing, n", AddUserFlag, "Ann\rnofile\ryn"},
      {"A missing, y", AddUserFlag, "Ann\rnofile\ryy"},
      {"C", ClearUserFlags, "Ann\r"},
      {"V", ViewAllFlags, "x"},
      {"D", DeleteAllFlags, "nx"},
      {"G no group file", AddGroupFlags, "4 "},
      {"G empty path", AddGroupFlags, "1\r "},
      {"G missing, n", AddGroupFlags, "1nofile\rn "},
      {"G found", AddGroupFlags, "1report.txt\ry "},
      {"L", ListGroupFile, "1 "},
      {"L no group file", ListGroupFile, "4 "},
      {"N exists", CreateGroupFile, "1 "},
      {"N new", CreateGroupFile, "3ann\r\r "},
      {"P", PurgeGroupFile, "3 "},
  };
  for (const auto& c : cases) {
    StartInMenuWindow();
    const int before = OpenDescriptors();
    TypeKeys(c.keys);
    c.command();
    EXPECT_EQ(OpenDescriptors(), before) << c.label;
  }
}

}  // namespace
