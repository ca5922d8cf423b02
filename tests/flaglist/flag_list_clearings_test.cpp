// The compaction that replaces the list only when it removes something, and the offers of
// clearings that waiting doors hand in (TORVIK.CLR): another program's offer is taken up only
// while that program is alive and waiting, and a mark never lands on a later offer of its slot.
#include "shared/flaglist/flag_list_clearings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "shared/flaglist/flag_list.h"
#include "tests/flaglist/flag_list_fixture.h"
#include "tests/support/temp_dir.h"

using namespace flag_list_test;

namespace {

TEST_F(FlagListTest, CompactionWhenRemovingReplacesTheListOnlyWhenTheRuleRejectsARecord) {
  struct Case {
    const char* user;  // whose records the rule removes
    std::string list;  // TORVIK.LST afterwards
    std::string backup;
    bool removed;
  };
  const Case cases[] = {
      {"NOBODY", kList + kTrailing, "an older backup", false},
      {"MARY SMITH", kJohn1 + kJohn2 + kBob, kList + kTrailing, true},
      {"JOHN DOE", kMary + kBob, kList + kTrailing, true},
  };
  for (const Case& c : cases) {
    WriteFileBytes(kFlagListBackupName, "an older backup");
    WriteFileBytes(kFlagListName, kList + kTrailing);
    CountedString<30> user;
    user.Assign(c.user);
    bool removed = !c.removed;
    ASSERT_EQ(CompactFlagListWhenRemoving(KeepOtherUsers, &user, removed), DosError::Ok);
    EXPECT_EQ(removed, c.removed) << c.user;
    EXPECT_EQ(ReadFileBytes(kFlagListName), c.list) << c.user;
    EXPECT_EQ(ReadFileBytes(kFlagListBackupName), c.backup) << c.user;
    EXPECT_FALSE(FileExists(kFlagListNewName)) << c.user;
    EXPECT_EQ(CountCode(), DosError::FileNotOpen) << "the list is closed afterwards";
  }
}

TEST_F(FlagListTest, CompactionWhenRemovingCopiesAListOfManyBlocksInOnePass) {
  // Past two read-ahead blocks, with the records removed at their edges and in between.
  std::string list;
  std::string kept;
  for (int i = 0; i < 2000; ++i) {
    const bool gone = i == 0 || i == 922 || i == 923 || i == 1999;
    const std::string record = RecordBytes(gone ? "GONE" : "STAYS", std::to_string(i), "NO");
    list += record;
    if (!gone) kept += record;
  }
  WriteFileBytes(kFlagListName, list);
  CountedString<30> user;
  user.Assign("GONE");
  bool removed = false;
  ASSERT_EQ(CompactFlagListWhenRemoving(KeepOtherUsers, &user, removed), DosError::Ok);
  EXPECT_TRUE(removed);
  EXPECT_EQ(ReadFileBytes(kFlagListName), kept);
  EXPECT_EQ(ReadFileBytes(kFlagListBackupName), list);
}

// A program of its own that offers a clearing and waits until it is told to go on: it then
// ends (dies, as a kill would end it) without withdrawing the offer.
class OfferingProgram {
 public:
  explicit OfferingProgram(const char* caller) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    EXPECT_EQ(pipe(go_), 0);
    pid_ = fork();
    if (pid_ == 0) {
      Clearing offer;
      offer.logLine = 'Y';
      offer.callerName.Assign(caller);
      offer.servedFile.Assign("A.TXT");
      const char said = OfferClearing(offer) ? 'y' : 'n';
      (void)!write(ready[1], &said, 1);
      char go = 0;
      (void)!read(go_[0], &go, 1);
      _exit(0);
    }
    close(ready[1]);
    char said = 0;
    EXPECT_EQ(read(ready[0], &said, 1), 1);
    offered_ = said == 'y';
    close(ready[0]);
  }
  ~OfferingProgram() { End(); }
  OfferingProgram(const OfferingProgram&) = delete;
  OfferingProgram& operator=(const OfferingProgram&) = delete;

  bool offered() const { return offered_; }
  void End() {
    if (pid_ <= 0) return;
    (void)!write(go_[1], "g", 1);
    int status = 0;
    waitpid(pid_, &status, 0);
    close(go_[1]);
    close(go_[0]);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  bool offered_ = false;
};

WaitingClearings Found;

int FoundCount() {
  EXPECT_EQ(FindWaitingClearings(Found), DosError::Ok);
  const int count = Found.count;
  EndFolding(Found);
  return count;
}

TEST_F(FlagListTest, AnOfferIsTakenUpOnlyWhileItsProgramWaits) {
  OfferingProgram mary("MARY SMITH");
  ASSERT_TRUE(mary.offered());
  {
    OfferingProgram bob("BOB");
    ASSERT_TRUE(bob.offered());
    ASSERT_EQ(FindWaitingClearings(Found), DosError::Ok);
    ASSERT_EQ(Found.count, 2);
    EXPECT_EQ(Found.clearing[0].callerName.View(), "MARY SMITH");
    EXPECT_EQ(Found.clearing[1].callerName.View(), "BOB");
    EXPECT_EQ(Found.clearing[1].servedFile.View(), "A.TXT");
    EXPECT_EQ(Found.clearing[1].logLine, 'Y');
    EndFolding(Found);
  }
  // BOB ended without a word: its offer, still Waiting in the file, is never folded.
  EXPECT_EQ(FoundCount(), 1);
  mary.End();
  EXPECT_EQ(FoundCount(), 0);
}

TEST_F(FlagListTest, AMarkNeverLandsOnALaterOfferOfTheSameSlot) {
  auto first = std::make_unique<OfferingProgram>("MARY SMITH");
  ASSERT_TRUE(first->offered());
  ASSERT_EQ(FindWaitingClearings(Found), DosError::Ok);
  ASSERT_EQ(Found.count, 1);
  // The program ends and another takes its slot before the mark is made.
  first.reset();
  OfferingProgram second("BOB");
  ASSERT_TRUE(second.offered());
  EXPECT_FALSE(MarkClearing(Found, 0, ClearingState::Done));
  EndFolding(Found);
  ASSERT_EQ(FindWaitingClearings(Found), DosError::Ok);
  ASSERT_EQ(Found.count, 1);
  EXPECT_EQ(Found.clearing[0].callerName.View(), "BOB");
  EXPECT_EQ(Found.clearing[0].state, static_cast<char>(ClearingState::Waiting));
  // Its own mark goes in, and the offer's program reads it as its own.
  EXPECT_TRUE(MarkClearing(Found, 0, ClearingState::Claimed));
  EXPECT_TRUE(MarkClearing(Found, 0, ClearingState::Done));
  EndFolding(Found);
  EXPECT_EQ(FoundCount(), 0) << "a done offer waits no more";
}

TEST_F(FlagListTest, OwnOfferIsReadBackAndNotFoldedByItsOwnProgram) {
  EXPECT_EQ(OfferedClearingState(), ClearingState::Waiting) << "nothing offered";
  Clearing offer;
  offer.callerName.Assign("JOHN DOE");
  offer.servedFile.Assign("A.TXT");
  ASSERT_TRUE(OfferClearing(offer));
  EXPECT_EQ(OfferedClearingState(), ClearingState::Waiting);
  EXPECT_EQ(FoundCount(), 0) << "its own offer is not another's";
  WithdrawClearing();
  EXPECT_EQ(OfferedClearingState(), ClearingState::Waiting);
}

TEST_F(FlagListTest, ANewOffersFileIsAsOpenToTheGroupAsTheList) {
  WriteFileBytes(kFlagListName, kList);
  ASSERT_EQ(chmod(kFlagListName, 0660), 0);
  const mode_t umaskBefore = umask(022);
  Clearing offer;
  offer.callerName.Assign("JOHN DOE");
  const bool offered = OfferClearing(offer);
  umask(umaskBefore);
  ASSERT_TRUE(offered);
  WithdrawClearing();
  struct stat made {};
  ASSERT_EQ(stat(kFlagListClearingsName, &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0660u);
}

}  // namespace
