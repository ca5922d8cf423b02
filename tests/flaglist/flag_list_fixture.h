// What the flag list's tests share: records and a list built of them, keep rules for the
// compaction, and a fixture with a working directory of its own in which the end of a program
// would be seen as an exception (the list itself ends nothing: it returns its codes).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/program_end.h"
#include "shared/flaglist/flag_list.h"
#include "tests/seams/dos_fault_table.h"
#include "tests/seams/test_hooks.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/program_exit.h"
#include "tests/support/temp_dir.h"

namespace flag_list_test {

// The open list's count, which must be known.
inline int16_t ListCount() {
  int16_t count = 0;
  EXPECT_EQ(CountFlags(count), DosError::Ok);
  return count;
}

// The code of a count of the list, and with it whether the list is open (103 when closed).
inline DosError CountCode() {
  int16_t count = 0;
  return CountFlags(count);
}

inline bool HasRoomFor(int records) {
  bool fits = false;
  EXPECT_EQ(FlagListHasRoomFor(records, fits), DosError::Ok);
  return fits;
}

inline std::string BufferBytes() {
  return std::string(reinterpret_cast<const char*>(&FlagBuffer), sizeof FlagBuffer);
}

inline void LoadBuffer(const std::string& bytes) {
  ASSERT_EQ(bytes.size(), kFlagRecordSize);
  std::memcpy(static_cast<void*>(&FlagBuffer), bytes.data(), kFlagRecordSize);
}

// Keep rules, each comparing the record with the key it is handed, as the programs' own rules do.
struct ServedKey {
  CountedString<40> callerName;
  CountedString<35> servedFile;
};

inline bool KeepAll(const FlagRecord&, const void*) {
  return true;
}
inline bool KeepNone(const FlagRecord&, const void*) {
  return false;
}
inline bool KeepOtherUsers(const FlagRecord& record, const void* removedUser) {
  return !(record.UserName == *static_cast<const CountedString<30>*>(removedUser));
}
inline bool KeepUnlessServed(const FlagRecord& record, const void* key) {
  const auto& served = *static_cast<const ServedKey*>(key);
  return !(record.UserName == served.callerName) || !(record.FileToSend == served.servedFile);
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
    (void)CloseFlagList();  // a test that ends on a failure may leave the list open
    SetProgramExitHook(nullptr);
    ClearDosFaults();
  }

  TempDir dir_;
};

}  // namespace flag_list_test
