// The command words make the very list the menu makes: add, add-group, list and clear, run as
// the program, against A, G and C driven in process with the same input typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "manager/menu_commands.h"
#include "shared/flaglist/flag_list.h"
#include "tests/manager/menu_test_support.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using namespace menu_test;

namespace {

// A high byte, an empty line, a line of 45, a lone LF, lower case, and a Ctrl-Z that ends it.
const std::string kGroup =
    "alice\r\n\r\n" + std::string(45, 'q') + "\r\nann\nbob\r\nbob\r\njos\x82\r\n\x1a" + "carl\r\n";

void MakeDirectory(const char* name) {
  std::filesystem::create_directory(name);
  WriteFileBytes(std::string(name) + "/report.txt", "the report");
  WriteFileBytes(std::string(name) + "/TORVKGRP.2", kGroup);
}

TEST(CommandWordsAsMenu, AddListAndClearLeaveTheListsTheMenuLeaves) {
  TempDir dir;
  MakeDirectory("words");
  MakeDirectory("menu");
  const std::string name35 = "abcdefghij" + std::string(25, 'k');

  std::filesystem::current_path("words");
  const std::vector<std::vector<std::string>> runs = {
      {"add", "john doe", "report.txt", "--delete"},
      {"add-group", "2", "report.txt"},
      {"add", "josé", "report.txt"},
      {"add", name35, "report.txt", "--delete"},
      {"add", "Ann", "missing.txt", "--force"},
  };
  for (const auto& args : runs) EXPECT_EQ(RunTool(ToolPath("flagmgr"), args).status, 0);
  const std::string beforeList = ReadFileBytes("TORVIK.LST");
  const ToolRun list = RunTool(ToolPath("flagmgr"), {"list", "bob"});
  EXPECT_EQ(list.out, "BOB\tNO\tREPORT.TXT\n");        // not "ANN\nBOB", whose LF belongs to it
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), beforeList);  // list changes nothing
  EXPECT_EQ(RunTool(ToolPath("flagmgr"), {"clear", "bob"}).status, 0);
  std::filesystem::current_path("..");

  std::filesystem::current_path("menu");
  StartInMenuWindow();
  const struct {
    void (*command)();
    std::string keys;
  } steps[] = {
      {AddUserFlag, "john doe\rreport.txt\ry"},
      {AddGroupFlags, "2report.txt\rn "},  // the group, the path, the delete answer, the pause
      {AddUserFlag, "jos\x82\rreport.txt\rn"},
      {AddUserFlag, name35 + "\rreport.txt\rY"},
      {AddUserFlag, "Ann\rmissing.txt\rny"},  // not found: flagged anyway
      {ClearUserFlags, "bob\r"},
  };
  for (const auto& step : steps) {
    // Each command word is a run of its own, which starts with a fresh record buffer; so does
    // each menu command here. Within a run, the bytes past the lengths carry over alike.
    FlagBuffer = FlagRecord{};
    TypeKeys(step.keys);
    step.command();
  }
  std::filesystem::current_path("..");

  EXPECT_EQ(ReadFileBytes("words/TORVIK.LST").size(), 9 * kFlagRecordSize);
  EXPECT_EQ(ReadFileBytes("words/TORVIK.LST"), ReadFileBytes("menu/TORVIK.LST"));
  EXPECT_EQ(ReadFileBytes("words/TORVIK.BAK"), ReadFileBytes("menu/TORVIK.BAK"));
  EXPECT_EQ(ReadFileBytes("words/TORVIK.BAK"), beforeList);
}

}  // namespace
