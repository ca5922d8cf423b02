// The programs that are installed carry no test seam: none of the environment variables that
// only the test builds read (tests/seams) is among their bytes, so no variable set on a node
// can kill a door at a file operation or change the clock of its log; and none of the seams'
// functions is linked in (the fault table, the exit hook, the console without a terminal, the
// in-process drop of the locks), only the one null pointer of platform/test_hooks.h. The test
// builds, made from the same sources, hold the names, so the search looks for what is really
// there.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

const char* const kSeamVariables[] = {"TORVIK_KILL_AT_FILE_OP", "TORVIK_CLOCK"};
// What the test programs link from tests/seams (symbol names, which the unstripped programs
// of build/bin would show).
const char* const kSeamFunctions[] = {
    "InjectDosFault",     "SetDosKillAtOperation",   "TakeFaultFromTable",
    "SetProgramExitHook", "DropFlagListLockForTest", "ConsoleStartUpForTest",
};

bool Holds(const std::string& bytes, const std::string& name) {
  return bytes.find(name) != std::string::npos;
}

TEST(ShippedPrograms, HoldNoNameOfATestSeam) {
  for (const char* program : {"flagdoor", "flagmgr", "doscmd", "pkzip"}) {
    const std::string bytes = ReadFileBytes(std::string(TORVIK_BIN_DIR) + "/" + program);
    ASSERT_GT(bytes.size(), 1000u) << program;
    ASSERT_TRUE(Holds(bytes, "DosOpen")) << program << ": the symbols are there to search";
    for (const char* name : kSeamVariables)
      EXPECT_FALSE(Holds(bytes, name)) << program << ": " << name;
    for (const char* name : kSeamFunctions)
      EXPECT_FALSE(Holds(bytes, name)) << program << ": " << name;
  }
  for (const char* program : {"flagdoor", "flagmgr"}) {
    const std::string bytes =
        ReadFileBytes(std::string(TORVIK_SEAMS_DIR) + "/" + program + "_with_seams");
    for (const char* name : kSeamVariables)
      EXPECT_TRUE(Holds(bytes, name)) << program << ": " << name;
  }
  const std::string tests = ReadFileBytes(std::string(TORVIK_TESTS_DIR) + "/door_tests");
  for (const char* name : kSeamFunctions) EXPECT_TRUE(Holds(tests, name)) << name;
}

}  // namespace
