// Names joined from a node folder and a file are used whole or not at all: a node folder so
// long that VELDRA.CFG or SFDOORS.DAT inside it would pass 255 characters halts the door with
// the length and the limit, and the file a cut name would reach (".../VELDRA.C") is never read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

// A relative folder of exactly `length` characters, made of components below the system's
// 255 a component.
std::string LongFolder(size_t length) {
  std::string folder;
  while (folder.size() < length) {
    const size_t left = length - folder.size() - (folder.empty() ? 0 : 1);
    folder += (folder.empty() ? "" : "/") + std::string(left < 100 ? left : 99, 'n');
  }
  std::filesystem::create_directories(folder);
  return folder;
}

struct LengthCase {
  const char* what;
  size_t folderLength;
  const char* decoy;  // the file the name cut at 255 would reach, holding a usable copy
  std::vector<std::string> extraArgs;
  int status;
  std::string errors;
  std::string checkLine;  // for --check: a line its report must hold
};

void PrintTo(const LengthCase& c, std::ostream* out) {
  *out << c.what;
}

class NodeNameLength : public ::testing::TestWithParam<LengthCase> {
 protected:
  TempDir dir;
};

TEST_P(NodeNameLength, IsRefusedWithTheLengthNeverCut) {
  const LengthCase& c = GetParam();
  const std::string node = LongFolder(c.folderLength);
  WriteFileBytes(node + "/VELDRA.CFG", VeldraCfg("JOHNBBS"));
  WriteFileBytes(node + "/SFDOORS.DAT", SfDoors("John Doe", "1"));
  const std::string decoy = node + "/" + c.decoy;
  WriteFileBytes(decoy, std::string(c.decoy).starts_with("V") ? VeldraCfg("JOHNBBS")
                                                              : SfDoors("John Doe", "1"));
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  std::vector<std::string> args = {"--node", node};
  args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());

  const ToolRun run =
      RunToolInEnvironment(WithSeams("flagdoor"), args, DoorEnvironment("/dev/null"));

  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_EQ(run.err, c.errors);
  if (!c.checkLine.empty()) {
    EXPECT_NE(run.out.find(c.checkLine), std::string::npos) << run.out;
  }
  EXPECT_EQ(ReadFlags().size(), 1U);  // nothing delivered through the cut name's copy
}

INSTANTIATE_TEST_SUITE_P(
    Door, NodeNameLength,
    ::testing::Values(
        // 246 + "/" + 10 = 257; cut at 255, "VELDRA.C".
        LengthCase{"veldra",
                   246,
                   "VELDRA.C",
                   {},
                   0,
                   "flagdoor: VELDRA.CFG: the node folder and VELDRA.CFG make 257 characters, "
                   "more than the 255 a name holds; nothing done\n",
                   ""},
        // 244 + "/" + 10 = 255 fits VELDRA.CFG; SFDOORS.DAT makes 256, cut "SFDOORS.DA".
        LengthCase{"sfdoors",
                   244,
                   "SFDOORS.DA",
                   {},
                   0,
                   "flagdoor: SFDOORS.DAT: the node folder and SFDOORS.DAT make 256 characters, "
                   "more than the 255 a name holds; nothing done\n",
                   ""},
        LengthCase{"check",
                   246,
                   "VELDRA.C",
                   {"--check"},
                   1,
                   "",
                   "FAIL  VELDRA.CFG: the node folder and VELDRA.CFG make 257 characters, more "
                   "than the 255 a name holds: the door halts at once"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
