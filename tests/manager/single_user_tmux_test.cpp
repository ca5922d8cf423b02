// A and C in the real flagmgr at 80x25: what is typed, what is shown, what lands on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/manager/menu_tmux_support.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

using namespace menu_tmux;

namespace {

// Goes through A three times in one run of the manager: with an empty name, with full-length
// answers, and with an empty file name. Only the second may leave a record, so the list must end
// up exactly one record long.
TEST(SingleUserTmux, AddStoresUpperCasedCutRecordsAndSkipsEmptyAnswers) {
  TempDir dir;
  ::mkdir("Files", 0755);
  // 13 + 18 + 4 = 35 characters, just what the record holds, so the path is stored whole.
  const std::string onDisk = "Files/Report-" + std::string(18, 'x') + ".Txt";  // 35
  WriteFileBytes(onDisk, "x");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  // An empty name returns at once, and the list exists from then on.
  tmux.SendText("a");
  // The prompt has to be seen before the menu is waited for again. Otherwise the menu still on the
  // screen from before would satisfy WaitForMenu at once.
  ASSERT_TRUE(tmux.WaitForText("Enter User Name: "));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForMenu(tmux));
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");

  // 35 characters of name, 35 of path typed in lower case: the Linux file is found whatever
  // its case (no warning stops the command), and the record keeps 30 and 35, upper-cased.
  const std::string name = "john q public of springfield north";  // 34
  tmux.SendText("a");
  ASSERT_TRUE(tmux.WaitForText("Enter User Name: "));
  tmux.SendText(name + "x");
  tmux.SendKeys({"Enter"});
  // The prompt is compared without its trailing blank, because rows are read back with trailing
  // blanks removed.
  ASSERT_TRUE(WaitForWindowLine(tmux, 3, "File To Send:"));
  EXPECT_EQ(WindowLine(tmux, 1), "Enter User Name: " + name + "x");  // shown as typed
  EXPECT_EQ(WindowLine(tmux, 2), "");
  std::string typedPath = onDisk;
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : typedPath) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  tmux.SendText(typedPath);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 4, "Delete File After Sending? [y/N]"));
  tmux.SendText("y");
  ASSERT_TRUE(WaitForMenu(tmux));

  // An empty file name still asks the delete question, warns of nothing, appends nothing.
  tmux.SendText("A");
  ASSERT_TRUE(tmux.WaitForText("Enter User Name: "));
  tmux.SendText("ann");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 3, "File To Send:"));
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(WaitForWindowLine(tmux, 4, "Delete File After Sending? [y/N]"));
  tmux.SendText("y");
  ASSERT_TRUE(WaitForMenu(tmux));

  // tmux keeps the flag set once a bell has rung in a detached session, so one check here covers
  // all three passes.
  EXPECT_FALSE(BellRung(tmux));  // no warning on the way
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  const std::string list = ReadFileBytes("TORVIK.LST");
  ASSERT_EQ(list.size(), kFlagRecordSize);
  const FlagRecord r = RecordAt(list, 0);
  // The 35 typed characters are cut at 30, which falls just after the first letter of north.
  EXPECT_EQ(r.UserName.View(), "JOHN Q PUBLIC OF SPRINGFIELD N");
  EXPECT_EQ(r.FileToSend.View(), "FILES/REPORT-" + std::string(18, 'X') + ".TXT");
  EXPECT_EQ(r.DeleteFlag.View(), "YES");
}

TEST(SingleUserTmux, MissingOrReadOnlyFileWarnsAndAsksToProceed) {
  TempDir dir;
  WriteFileBytes("LOCKED.TXT", "x");
  MakeReadOnly("LOCKED.TXT");
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  // The first run stores a NO record, the second stores nothing because proceeding is declined,
  // and the third stores a YES record for a file that exists but is read-only.
  struct {
    const char* file;
    const char* deleteAnswer;
    const char* proceed;
  } const runs[] = {{"nofile.txt", "n", "y"}, {"nofile.txt", "y", "n"}, {"locked.txt", "y", "y"}};
  // Checked before the first warning, so that a bell found in the loop cannot be left over from
  // the start.
  EXPECT_FALSE(BellRung(tmux));
  for (const auto& run : runs) {
    tmux.SendText("a");
    ASSERT_TRUE(tmux.WaitForText("Enter User Name: "));
    tmux.SendText("bob");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForWindowLine(tmux, 3, "File To Send:"));
    tmux.SendText(run.file);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(WaitForWindowLine(tmux, 4, "Delete File After Sending? [y/N]"));
    tmux.SendText(run.deleteAnswer);
    std::string upper = run.file;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // This question is drawn after the warning, so once row 6 is there, row 5 and the colours can
    // be read without further waiting.
    ASSERT_TRUE(WaitForWindowLine(tmux, 6, "Do you wish to proceed anyway? (y/N)"));
    EXPECT_EQ(WindowLine(tmux, 5), upper + " can't be found.");
    EXPECT_EQ(WindowColours(tmux, 1, 5).fg, 12);
    EXPECT_EQ(WindowColours(tmux, 1, 6).fg, 12);
    // The delete question keeps light cyan: the change to light red starts with the warning.
    EXPECT_EQ(WindowColours(tmux, 1, 4).fg, 11);
    EXPECT_TRUE(tmux.WaitUntil([&] { return BellRung(tmux); }, "the bell"));
    tmux.SendText(run.proceed);
    ASSERT_TRUE(WaitForMenu(tmux));
  }
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
  // The proceed answer decides; the delete answer given before the warning is kept.
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"),
            RecordBytes("BOB", "NOFILE.TXT", "NO") + RecordBytes("BOB", "LOCKED.TXT", "YES"));
}

TEST(SingleUserTmux, ClearCompactsEveryTimeAndMatchesWholeStoredNames) {
  TempDir dir;
  const std::string john = RecordBytes("JOHN", "A.TXT", "NO"),
                    johnDoe = RecordBytes("JOHN DOE", "B", "NO"),
                    johnBlank = RecordBytes("JOHN ", "C", "NO"),
                    empty = RecordBytes("", "D", "YES"), mary = RecordBytes("MARY", "E", "NO");
  const std::string list = john + johnDoe + johnBlank + empty + john + mary;
  WriteFileBytes("TORVIK.LST", list);
  TmuxSession tmux(ManagerCommand(), In(dir.path()));
  ASSERT_TRUE(tmux.ok()) << tmux.error();
  ASSERT_TRUE(WaitForMenu(tmux));

  // The runs build on each other, each starting from the list the one before left: six records
  // stay six, then the empty name's record goes, then both JOHN records, which leaves three.
  struct {
    const char* typed;
    std::string after;
  } const runs[] = {
      {"nobody", list},  // nothing matches, yet the backup is replaced
      {"", john + johnDoe + johnBlank + john + mary},
      {"John", johnDoe + johnBlank + mary},
  };
  std::string before = list;
  for (const auto& run : runs) {
    // Planted before every run, so that a right backup afterwards can only have been written by
    // this run, even when no record matched.
    WriteFileBytes("TORVIK.BAK", "stale");
    tmux.SendText("c");
    ASSERT_TRUE(tmux.WaitForText("Enter User Name to Delete Flags: "));
    if (*run.typed) tmux.SendText(run.typed);
    tmux.SendKeys({"Enter"});
    // The menu coming back shows that the command has finished, so the files can be read while the
    // manager is still running.
    ASSERT_TRUE(WaitForMenu(tmux));
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), run.after) << run.typed;
    EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), before) << run.typed;
    EXPECT_FALSE(FileExists("TORVIK.NEW"));
    // What this run left is what the next run must find in its backup.
    before = run.after;
  }
  tmux.SendText("q");
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

}  // namespace
