// Every program's --help fits an 80-column terminal, the installed README's path included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/run_tool.h"

namespace {

// Columns a line takes: one per character, a UTF-8 sequence counting once.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (const unsigned char c : line) {
    if ((c & 0xC0) != 0x80) ++columns;
  }
  return columns;
}

class HelpWidth : public ::testing::TestWithParam<std::string> {};

TEST_P(HelpWidth, EveryLineFitsEightyColumns) {
  const std::string& program = GetParam();
  const ToolRun run = RunTool(ToolPath(program), {"--help"});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_NE(run.out.find("Usage: " + program), std::string::npos) << run.out;
  std::istringstream lines(run.out);
  std::string wide;
  for (std::string line; std::getline(lines, line);) {
    if (Columns(line) > 80) wide += std::to_string(Columns(line)) + ": " + line + "\n";
  }
  EXPECT_EQ(wide, "") << program << " --help has lines wider than 80 columns";
}

INSTANTIATE_TEST_SUITE_P(AllPrograms, HelpWidth,
                         ::testing::Values("flagmgr", "flagdoor", "doscmd", "pkzip"),
                         [](const auto& program) { return program.param; });

}  // namespace
