// What the flag list's tests share: records and a list built of them, keep rules for the
// compaction, and a fixture with a working directory of its own in which the end of the
// program is seen as an exception.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/dos_fault.h"
#include "platform/program_end.h"
#include "shared/flaglist/flag_list.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/program_exit.h"
#include "tests/support/temp_dir.h"

namespace flag_list_test {

// The run-time error that `action` ends with, or 0 when it returns normally.
inline int RunErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProgramEnded& exit) {
    EXPECT_TRUE(exit.runError) << "an orderly end, status " << exit.status;
    return exit.status;
  }
  return 0;
}

inline std::string BufferBytes() {
  return std::string(reinterpret_cast<const char*>(&FlagBuffer), sizeof FlagBuffer);
}

inline void LoadBuffer(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), kFlagRecordSize);
  std::memcpy(static_cast<void*>(&FlagBuffer), bytes.data(), kFlagRecordSize);
}

// Keep rules, keyed by globals as the programs' own rules are.
inline CountedString<30> RemovedUser;
inline CountedString<40> CallerName;
inline CountedString<35> ServedFile;

inline bool KeepAll(const FlagRecord&) {
  return true;
}
inline bool KeepNone(const FlagRecord&) {
  return false;
}
inline bool KeepOtherUsers(const FlagRecord& record) {
  return !(record.UserName == RemovedUser);
}
inline bool KeepUnlessServed(const FlagRecord& record) {
  return !(record.UserName == CallerName) || !(record.FileToSend == ServedFile);
}

inline const std::string kJohn1 = RecordBytes("JOHN DOE", "C:\\FILES\\NEWS.ZIP", "YES", 'a');
inline const std::string kMary = RecordBytes("MARY SMITH", "C:\\FILES\\NEWS.ZIP", "NO", 'b');
inline const std::string kJohn2 = RecordBytes("JOHN DOE", "D:\\GAMES\\TETRIS.ZIP", "NO", 'c');
inline const std::string kBob = RecordBytes("BOB", "C:\\FILES\\NEWS.ZIP", "YES", 'd');
inline const std::string kTrailing(30, 'T');
inline const std::string kList = kJohn1 + kMary + kJohn2 + kBob;

class FlagListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearDosFaults();
    InstallThrowingExitHook();
  }
  void TearDown() override {
    SetProgramExitHook(nullptr);
    ClearDosFaults();
  }

  TempDir dir_;
};

}  // namespace flag_list_test
