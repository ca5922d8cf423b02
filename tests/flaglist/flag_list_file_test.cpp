// The tests' own flag list records (tests/support/flag_list_file.h) against the list the
// programs read: what a fixture writes is what the programs see, and a fixture that asks for
// more than a field holds fails instead of spilling into the next field.
#include "tests/support/flag_list_file.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "shared/flaglist/flag_list.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/program_exit.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kName30(30, 'N');
const std::string kFile35 = "C:\\" + std::string(28, 'F') + ".ZIP";

TEST(FlagListFile, FullFieldsReachTheProgramsAsWrittenAndReadBack) {
  TempDir dir;
  InstallThrowingExitHook();  // a run-time error fails this test instead of ending the program
  const std::vector<Flag> flags = {{kName30, kFile35, "YES"}, {"", "", ""}, {"BOB", "A.TXT", "NO"}};
  WriteFlagList(flags);
  WriteFileBytes(kFlagListName, ReadFileBytes(kFlagListName) + "partial");
  ASSERT_EQ(OpenFlagList(), DosError::Ok);
  int16_t count = -1;
  ASSERT_EQ(CountFlags(count), DosError::Ok);
  ASSERT_EQ(count, 3);
  for (size_t i = 0; i < flags.size(); ++i) {
    ASSERT_EQ(SeekFlag(static_cast<int>(i)), DosError::Ok);
    ASSERT_EQ(ReadFlag(), DosError::Ok);
    EXPECT_EQ(FlagBuffer.UserName.View(), flags[i].user) << i;
    EXPECT_EQ(FlagBuffer.FileToSend.View(), flags[i].file) << i;
    EXPECT_EQ(FlagBuffer.DeleteFlag.View(), flags[i].del) << i;
  }
  ASSERT_EQ(CloseFlagList(), DosError::Ok);
  EXPECT_EQ(ReadFlags(), flags);  // the partial record at the end is left out
}

TEST(FlagListFile, AFieldLongerThanItHoldsFailsTheFixture) {
  const struct {
    Flag flag;
    const char* field;
  } cases[] = {
      {{kName30 + "X", "A.TXT", "NO"}, "user name"},
      {{"BOB", kFile35 + "X", "NO"}, "file to send"},
      {{"BOB", "A.TXT", "YESS"}, "delete flag"},
  };
  for (const auto& c : cases) {
    try {
      FlagBytes({c.flag});
      ADD_FAILURE() << c.field << ": no error";
    } catch (const std::length_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
    }
  }
}

}  // namespace
