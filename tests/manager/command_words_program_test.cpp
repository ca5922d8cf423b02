// flagmgr with a command word, run as a program: every refusal of a bad command line or of
// what the list cannot take, with its message and status; what the words write and print.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "manager/command_words.h"
#include "manager/manager_arguments.h"
#include "tests/manager/menu_test_support.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace {

ToolRun Flagmgr(const std::vector<std::string>& args) {
  return RunTool(ToolPath("flagmgr"), args);
}

class CommandWords : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("report.txt", "the report");
    WriteFileBytes("TORVKGRP.2", "alice\r\n\r\nbob\r\n");
  }
  TempDir dir;
};

TEST_F(CommandWords, BadCommandLinesAreRefusedWithTheirMessageAndTouchNothing) {
  const std::string long41(41, 'a');
  WriteFileBytes("ro.txt", "x");
  MakeReadOnly("ro.txt");
  std::filesystem::create_directory("docs");
  // There under its whole name, but stored cut to 35 characters it names nothing.
  const std::string long38 = std::string(34, 'r') + ".txt";
  WriteFileBytes(long38, "x");
  struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } const cases[] = {
      {{"frob"}, 2, "unknown command word \"frob\"; flagmgr --help lists them"},
      {{"ADD", "bob", "report.txt"}, 2, "unknown command word \"ADD\"; flagmgr --help lists them"},
      {{"--delete"}, 2, "unknown command word \"--delete\"; flagmgr --help lists them"},
      {{"add"}, 2, "add: missing argument; usage: flagmgr add USER FILE [--delete] [--force]"},
      {{"add", "bob", "--delete"},
       2,
       "add: missing argument; usage: flagmgr add USER FILE [--delete] [--force]"},
      {{"add", "a", "b", "c"},
       2,
       "add: too many arguments; usage: flagmgr add USER FILE [--delete] [--force]"},
      {{"add", "bob", "report.txt", "--json"}, 2, "add: unknown option \"--json\""},
      {{"add", "bob", "report.txt", "--Delete"}, 2, "add: unknown option \"--Delete\""},
      {{"add", long41, "report.txt"}, 2, "add: the user name is longer than 40 characters"},
      {{"add", "bob", "sub/" + long41}, 2, "add: the file name is longer than 40 characters"},
      {{"add", "", "report.txt"}, 2, "add: the user name is empty"},
      {{"add", "bob", ""}, 2, "add: the file name is empty"},
      {{"add", "\xe6\x97\xa5", "report.txt"},
       2,
       "add: the user name holds a character code page 437 lacks"},
      {{"add", "b\xffo", "report.txt"}, 2, "add: the user name is not UTF-8 text"},
      {{"add", "caf\xe9", "report.txt"}, 2, "add: the user name is not UTF-8 text"},
      // Control characters, which the menu cannot type, would garble V's rows.
      {{"add", "MALLORY\r", "report.txt"}, 2, "add: the user name holds a control character"},
      {{"add", "bob", "report.txt\n"}, 2, "add: the file name holds a control character"},
      {{"add", "bob\x7f", "report.txt"}, 2, "add: the user name holds a control character"},
      // The glyphs of code page 437 for 13, 10 and 127 would be stored as those codes.
      {{"add", "bob",
        "A\xe2\x99\xaa"
        "B.TXT"},
       2,
       "add: the file name holds a character that would be stored as a control code"},
      {{"add",
        "\xe2\x97\x99"
        "bob",
        "report.txt"},
       2,
       "add: the user name holds a character that would be stored as a control code"},
      {{"add", "bob\xe2\x8c\x82", "report.txt"},
       2,
       "add: the user name holds a character that would be stored as a control code"},
      {{"add-group", "2", "re\tport.txt"}, 2, "add-group: the file name holds a control character"},
      {{"list", "\x1b[2Jbob"}, 2, "list: the user name holds a control character"},
      {{"clear", "bob\x01"}, 2, "clear: the user name holds a control character"},
      {{"add-group", "2"},
       2,
       "add-group: missing argument; usage: flagmgr add-group N FILE [--delete] [--force]"},
      {{"add-group", "0", "report.txt"},
       2,
       "add-group: the group is a digit from 1 to 5, not \"0\""},
      {{"add-group", "6", "report.txt"},
       2,
       "add-group: the group is a digit from 1 to 5, not \"6\""},
      {{"add-group", "12", "report.txt"},
       2,
       "add-group: the group is a digit from 1 to 5, not \"12\""},
      {{"add-group", "", "report.txt"}, 2, "add-group: the group is a digit from 1 to 5, not \"\""},
      {{"add-group", "2", long41}, 2, "add-group: the file name is longer than 40 characters"},
      {{"list", "a", "b"}, 2, "list: too many arguments; usage: flagmgr list [USER] [--json]"},
      {{"list", "--force"}, 2, "list: unknown option \"--force\""},
      {{"list", ""}, 2, "list: the user name is empty"},
      {{"clear", ""}, 2, "clear: the user name is empty"},
      {{"clear"}, 2, "clear: missing argument; usage: flagmgr clear USER"},
      {{"clear", "bob", "--delete"}, 2, "clear: unknown option \"--delete\""},
      {{"clear", long41}, 2, "clear: the user name is longer than 40 characters"},
      // Refusals of what cannot be flagged: status 1.
      {{"add", "bob", "missing.txt"}, 1, "MISSING.TXT can't be found; --force flags it anyway"},
      {{"add-group", "3", "report.txt"}, 1, "TORVKGRP.3: not found"},
      {{"add-group", "2", "missing.txt"}, 1, "MISSING.TXT can't be found; --force flags it anyway"},
      {{"add", "bob", long38},
       1,
       std::string(34, 'R') + ". can't be found; --force flags it anyway"},
      // There, but not to be opened for reading and writing.
      {{"add", "bob", "ro.txt"},
       1,
       "RO.TXT can't be opened for reading and writing; --force flags it anyway"},
      {{"add-group", "2", "ro.txt"},
       1,
       "RO.TXT can't be opened for reading and writing; --force flags it anyway"},
      {{"add", "bob", "docs"},
       1,
       "DOCS can't be opened for reading and writing; --force flags it anyway"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Flagmgr(c.args);
    const std::string label = c.args.empty() ? "" : c.args[0] + " " + c.message;
    EXPECT_EQ(run.status, c.status) << label;
    EXPECT_EQ(run.err, "flagmgr: " + c.message + "\n") << label;
    EXPECT_EQ(run.out, "") << label;
    // Refused before the list was opened: it is not even created.
    EXPECT_FALSE(FileExists("TORVIK.LST")) << label;
  }
}

TEST_F(CommandWords, HelpListsTheWords) {
  const ToolRun run = Flagmgr({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(kFlagmgrUsage, 0), 0u);  // then where the README is
  EXPECT_EQ(run.err, "");
  for (const char* word : {"add USER FILE", "add-group N FILE", "list [USER]", "clear USER"}) {
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  }
}

TEST_F(CommandWords, AddAndAddGroupAppendTheMenusRecordsSilently) {
  WriteFileBytes("TORVIK.LST", "");  // a board's list: a new one would be told of
  const std::string path38 = "sub/" + std::string(30, 'f') + ".txt";
  std::filesystem::create_directory("sub");
  WriteFileBytes(path38.substr(0, 35), "cut");  // the name as it will be stored
  const std::vector<std::vector<std::string>> runs = {
      {"add", "john doe", "report.txt", "--delete"},
      {"add", "--force", "Ann", "missing.txt"},  // options stand anywhere
      {"add", "al", path38},                     // found under its first 35 characters
      {"add-group", "2", "REPORT.TXT", "--delete"},
      {"add", "--", "--bob", "report.txt"},  // after "--" a name may begin with "--"
  };
  for (const auto& args : runs) {
    const ToolRun run = Flagmgr(args);
    EXPECT_EQ(run.status, 0) << args[1] << run.err;
    EXPECT_EQ(run.out + run.err, "") << args[1];
  }
  const std::string stored38 = "SUB/" + std::string(30, 'F') + ".";
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JOHN DOE", "REPORT.TXT", "YES"},
                                            {"ANN", "MISSING.TXT", "NO"},
                                            {"AL", stored38, "NO"},
                                            {"ALICE", "REPORT.TXT", "YES"},
                                            {"", "REPORT.TXT", "YES"},
                                            {"BOB", "REPORT.TXT", "YES"},
                                            {"--BOB", "REPORT.TXT", "NO"}}));
}

TEST_F(CommandWords, ListWritesUtf8LinesOrJsonInListOrder) {
  // A high byte, a lone LF and a tab from a group file, quotes and backslashes in a path.
  WriteFileBytes("TORVIK.LST", RecordBytes("JOS\x82", "C:\\FILES\\A.TXT", "YES") +
                                   RecordBytes("AL\nX\tY", "\"Q\".TXT", "NO") +
                                   RecordBytes("JOS\x82", "B.TXT", "NO") + "trailing");
  struct {
    std::vector<std::string> args;
    std::string out;
  } const cases[] = {
      {{"list"},
       "JOSé\tYES\tC:\\FILES\\A.TXT\n"
       "AL◙X○Y\tNO\t\"Q\".TXT\n"
       "JOSé\tNO\tB.TXT\n"},
      // The name given is upper-cased and converted as the records were.
      {{"list", "josé"}, "JOSé\tYES\tC:\\FILES\\A.TXT\nJOSé\tNO\tB.TXT\n"},
      {{"list", "jos"}, ""},
      {{"list", "--json", "nobody"}, "[]\n"},
      {{"list", "--json"},
       "[\n"
       "  {\"user\": \"JOSé\", \"delete\": \"YES\", \"file\": \"C:\\\\FILES\\\\A.TXT\"},\n"
       "  {\"user\": \"AL◙X○Y\", \"delete\": \"NO\", \"file\": \"\\\"Q\\\".TXT\"},\n"
       "  {\"user\": \"JOSé\", \"delete\": \"NO\", \"file\": \"B.TXT\"}\n"
       "]\n"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Flagmgr(c.args);
    EXPECT_EQ(run.status, 0) << c.args.back();
    EXPECT_EQ(run.out, c.out) << c.args.back();
    EXPECT_EQ(run.err, "") << c.args.back();
  }
}

// No list holds no flags: a listing run in a folder without one (cron without its cd) leaves
// no list and no lock file there. A TORVIK.NEW or a TORVIK.BAK alone is no list to roll
// forward either: only the two together are.
// A group file's line may hold a control code; list shows it as its glyph, and that glyph
// names the user to clear, though add would refuse to store it.
TEST_F(CommandWords, AUserWithAControlCodeIsClearedByItsGlyph) {
  WriteFileBytes("TORVKGRP.3", "ANN\x01\r\n");
  ASSERT_EQ(Flagmgr({"add-group", "3", "report.txt"}).status, 0);
  EXPECT_EQ(Flagmgr({"list"}).out, "ANN\xe2\x98\xba\tNO\tREPORT.TXT\n");
  EXPECT_EQ(Flagmgr({"add", "ANN\xe2\x98\xba", "report.txt"}).status, 2);
  EXPECT_EQ(Flagmgr({"clear", "ANN\xe2\x98\xba"}).status, 0);
  EXPECT_EQ(Flagmgr({"list"}).out, "");
}

// A clear that finds nothing says so by its status, so a script can tell it from a clear;
// the list is compacted either way, and TORVIK.BAK holds it as it was.
TEST_F(CommandWords, ClearTellsByItsStatusWhetherTheUserHadFlags) {
  const std::vector<Flag> flags = {{"BOB", "REPORT.TXT", "NO"}, {"ANN", "REPORT.TXT", "YES"}};
  WriteFlagList(flags);
  const std::string before = ReadFileBytes("TORVIK.LST");

  const ToolRun none = Flagmgr({"clear", "carl"});
  EXPECT_EQ(none.status, 3);
  EXPECT_EQ(none.err, "flagmgr: carl: no flag to clear\n");
  EXPECT_EQ(ReadFlags(), flags);
  EXPECT_EQ(ReadFileBytes("TORVIK.BAK"), before);

  const ToolRun cleared = Flagmgr({"clear", "bob"});
  EXPECT_EQ(cleared.status, 0);
  EXPECT_EQ(cleared.out + cleared.err, "");
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"ANN", "REPORT.TXT", "YES"}}));
  EXPECT_EQ(Flagmgr({"clear", "bob"}).status, 3);  // the second time nothing is left
}

// A group file with LF line ends reads as one line: add-group stores what G stores, the one
// name, and says on standard error which line holds the line feed.
TEST_F(CommandWords, AddGroupWarnsOfALoneLineFeedAndStoresWhatGStores) {
  WriteFileBytes("TORVKGRP.4", "carl\r\nalice\nbob\n\r\ndave");
  WriteFileBytes("TORVIK.LST", "");
  const ToolRun run = Flagmgr({"add-group", "4", "report.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "flagmgr: TORVKGRP.4: warning: line 2 holds a line feed without a carriage return "
            "and is flagged as one name; a group file's lines end with CR LF "
            "(sed -i 's/$/\\r/' converts it)\n");
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"CARL", "REPORT.TXT", "NO"},
                                            {"ALICE\nBOB\n", "REPORT.TXT", "NO"},
                                            {"DAVE", "REPORT.TXT", "NO"}}));
  // CR LF line ends give no warning.
  EXPECT_EQ(Flagmgr({"add-group", "2", "report.txt"}).err, "");
}

TEST_F(CommandWords, ListCreatesNothingWithoutAListOrOneToRollForward) {
  const std::string record = RecordBytes("BOB", "REPORT.TXT", "NO");
  for (const char* leftOver : {"", "TORVIK.NEW", "TORVIK.BAK"}) {
    if (*leftOver != '\0') WriteFileBytes(leftOver, record);
    for (const auto& [args, out] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"list"}, ""}, {{"list", "--json"}, "[]\n"}}) {
      const ToolRun run = Flagmgr(args);
      EXPECT_EQ(run.status, 0) << leftOver;
      EXPECT_EQ(run.out, out) << leftOver;
      EXPECT_FALSE(FileExists("TORVIK.LST")) << leftOver;
      EXPECT_FALSE(FileExists("TORVIK.LCK")) << leftOver;
    }
    if (*leftOver != '\0') {
      EXPECT_EQ(ReadFileBytes(leftOver), record);
      std::filesystem::remove(leftOver);
    }
  }
  WriteFileBytes("TORVIK.NEW", record);
  WriteFileBytes("TORVIK.BAK", "old");
  const ToolRun run = Flagmgr({"list"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "BOB\tNO\tREPORT.TXT\n");
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), record);
}

// A Unix socket's file at `path` in the working directory, left there when the socket closes.
void BindSocketFile(const char* path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

// What stands where a file belongs is named for what it is, and a FIFO is never waited on:
// opened for reading alone, it would wait for a writer for ever.
TEST_F(CommandWords, OddFilesAreNamedForWhatTheyAre) {
  struct {
    const char* label;
    void (*make)();
    std::vector<std::string> args;
    std::string message;
  } const cases[] = {
      {"a FIFO as the list",
       [] { mkfifo("TORVIK.LST", 0644); },
       {"add", "ann", "report.txt"},
       "TORVIK.LST: not a regular file (a FIFO)"},
      {"a FIFO as the list",
       [] { mkfifo("TORVIK.LST", 0644); },
       {"list"},
       "TORVIK.LST: not a regular file (a FIFO)"},
      {"a socket as the list",
       [] { BindSocketFile("TORVIK.LST"); },
       {"clear", "bob"},
       "TORVIK.LST: not a regular file (a socket)"},
      {"a folder as the list",
       [] { mkdir("TORVIK.LST", 0755); },
       {"list"},
       "TORVIK.LST: not a regular file (a directory)"},
      {"a FIFO as the lock",
       [] { mkfifo("TORVIK.LCK", 0644); },
       {"add-group", "2", "report.txt"},
       "TORVIK.LCK: not a regular file (a FIFO)"},
      {"a FIFO as the group file",
       [] { mkfifo("TORVKGRP.3", 0644); },
       {"add-group", "3", "report.txt"},
       "TORVKGRP.3: not a regular file (a FIFO)"},
      // /dev/zero never ends: read for lines, it would be read for ever.
      {"a character device as the group file",
       [] { ASSERT_EQ(symlink("/dev/zero", "TORVKGRP.3"), 0); },
       {"add-group", "3", "report.txt"},
       "TORVKGRP.3: not a regular file (a character device)"},
      // Mode 000 takes more than the write bit that read-only means.
      {"a lock of mode 000",
       [] {
         WriteFileBytes("TORVIK.LCK", "");
         chmod("TORVIK.LCK", 0);
       },
       {"clear", "bob"},
       "TORVIK.LCK: access denied (mode 000)"},
      {"a list of mode 000",
       [] {
         WriteFileBytes("TORVIK.LST", "");
         chmod("TORVIK.LST", 0);
       },
       {"add", "ann", "report.txt"},
       "TORVIK.LST: access denied (mode 000)"},
  };
  for (const auto& c : cases) {
    TempDir fresh;
    WriteFileBytes("report.txt", "the report");
    WriteFileBytes("TORVKGRP.2", "alice\r\n");
    c.make();
    const ToolRun run = Flagmgr(c.args);
    EXPECT_EQ(run.status, 1) << c.label;
    EXPECT_EQ(run.err, "flagmgr: " + c.message + "\n") << c.label;
    EXPECT_EQ(run.out, "") << c.label;
  }
}

// For a user the mode shuts out, as for any sysop's helper account, the cause is the mode and
// whose the file is (the owner write bit that read-only means is set), with what lets this
// user in.
TEST_F(CommandWords, AFileAnotherUserOwnsIsAccessDeniedByItsMode) {
  if (getuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "needs root";
  chmod(".", 0755);  // nobody may look in, not write
  WriteFlagList({{"BOB", "REPORT.TXT", "NO"}});
  WriteFileBytes("TORVIK.LCK", "");
  chmod("TORVIK.LST", 0644);
  chmod("TORVIK.LCK", 0644);
  const ToolRun run =
      RunTool("/usr/bin/setpriv", {"--reuid", "nobody", "--regid", "nogroup", "--clear-groups",
                                   ToolPath("flagmgr"), "clear", "bob"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "flagmgr: TORVIK.LCK: access denied (mode 644, owner uid 0, group 0: chgrp it to a "
            "group of this user and chmod g+rw, or chown it)\n");
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"BOB", "REPORT.TXT", "NO"}}));
}

TEST_F(CommandWords, ReadOnlyFilesAreNamedAndNothingChanges) {
  const std::string list = RecordBytes("BOB", "REPORT.TXT", "NO");
  struct {
    const char* readOnly;
    std::vector<std::string> args;
  } const cases[] = {
      {"TORVIK.LST", {"add", "ann", "report.txt"}},
      {"TORVIK.LST", {"add-group", "2", "report.txt"}},
      {"TORVIK.LST", {"clear", "bob"}},
      // Either would stop the rewrite of clear half way.
      {"TORVIK.BAK", {"clear", "bob"}},
      {"TORVIK.NEW", {"clear", "bob"}},
      // The lock file, which every word that changes the list opens for reading and writing
      // before the list.
      {"TORVIK.LCK", {"add", "ann", "report.txt"}},
      {"TORVIK.LCK", {"add-group", "2", "report.txt"}},
      {"TORVIK.LCK", {"clear", "bob"}},
  };
  for (const auto& c : cases) {
    WriteFileBytes("TORVIK.LST", list);
    WriteFileBytes(c.readOnly, c.readOnly == std::string("TORVIK.LST") ? list : "old");
    MakeReadOnly(c.readOnly);
    const ToolRun run = Flagmgr(c.args);
    EXPECT_EQ(run.status, 1) << c.readOnly << " " << c.args[0];
    EXPECT_EQ(run.err, std::string("flagmgr: ") + c.readOnly + ": read-only\n") << c.args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list) << c.readOnly << " " << c.args[0];
    std::filesystem::remove(c.readOnly);
  }
}

// list only reads: a read-only list or lock file is listed as any other.
TEST_F(CommandWords, ListReadsAReadOnlyListAndLockFile) {
  for (const char* readOnly : {"TORVIK.LST", "TORVIK.LCK"}) {
    WriteFileBytes("TORVIK.LST", RecordBytes("BOB", "REPORT.TXT", "NO"));
    WriteFileBytes("TORVIK.LCK", "");
    MakeReadOnly(readOnly);
    const ToolRun run = Flagmgr({"list"});
    EXPECT_EQ(run.status, 0) << readOnly << ": " << run.err;
    EXPECT_EQ(run.out, "BOB\tNO\tREPORT.TXT\n") << readOnly;
    std::filesystem::remove(readOnly);
  }
}

// A list's 32767 records fill it: a word that would pass them is refused whole, and a list
// beyond them, whose 16-bit count has wrapped, is not read or rewritten at all.
TEST_F(CommandWords, AFullListIsRefusedWhole) {
  const auto records = [](int count) {
    std::filesystem::resize_file("TORVIK.LST", static_cast<uintmax_t>(count) * kFlagRecordSize);
  };
  WriteFileBytes("TORVIK.LST", "");
  struct {
    int records;
    std::vector<std::string> args;
    std::string message;
  } const cases[] = {
      {32767,
       {"add", "bob", "report.txt"},
       "TORVIK.LST: full: 32767 records, 1 more would pass 32767"},
      {32765,
       {"add-group", "2", "report.txt"},
       "TORVIK.LST: full: 32765 records, 3 more would pass 32767"},
      {32768, {"list"}, "TORVIK.LST: more than 32767 records"},
      {32768, {"clear", "bob"}, "TORVIK.LST: more than 32767 records"},
  };
  for (const auto& c : cases) {
    records(c.records);
    const ToolRun run = Flagmgr(c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.err, "flagmgr: " + c.message + "\n");
    EXPECT_EQ(std::filesystem::file_size("TORVIK.LST"), c.records * kFlagRecordSize);
    EXPECT_FALSE(FileExists("TORVIK.BAK"));
  }
  // One short of full takes the last record.
  records(32766);
  EXPECT_EQ(Flagmgr({"add", "bob", "report.txt"}).status, 0);
  EXPECT_EQ(std::filesystem::file_size("TORVIK.LST"), 32767 * kFlagRecordSize);
}

// The file size limit (ulimit -f) is a full disk: the group is taken back and named, where the
// kernel's signal would have ended the program with half a record in the list.
TEST_F(CommandWords, AFileSizeLimitIsAFullDiskAndTheGroupIsTakenBack) {
  std::string list;
  for (int i = 0; i < 55; ++i) list += RecordBytes("USER" + std::to_string(i), "A.TXT", "NO");
  WriteFileBytes("TORVIK.LST", list);  // 3905 bytes; the group's three records pass 4096
  const ToolRun run = RunTool(
      "/bin/sh", {"-c", "ulimit -f 4 && exec " + ToolPath("flagmgr") + " add-group 2 report.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "flagmgr: TORVIK.LST: disk full\n");
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), list);
}

}  // namespace

namespace {

// flagmgr run with `words` in the working directory mounted read-only (a mount namespace of
// its own, so that nothing outside sees it); status -1 when this machine allows no such mount.
ToolRun FlagmgrOnReadOnlyBoard(const std::string& words) {
  const std::string folder = std::filesystem::current_path().string();
  return RunTool(
      "/usr/bin/unshare",
      {"--mount", "/bin/sh", "-c",
       "mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" \"$0\" || exit 99\n"
       "cd \"$0\" && exec \"$1\" " +
           words,
       folder, ToolPath("flagmgr")});
}

// A board mounted read-only has no writer to wait for and takes no lock file: list reads it
// without the lock, with or without a TORVIK.LCK there; a change is refused.
TEST_F(CommandWords, ListReadsABoardOnAReadOnlyFileSystem) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount the board read-only";
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}, {"MARY", "B.TXT", "YES"}});
  for (const bool lockFile : {false, true}) {
    if (lockFile) WriteFileBytes("TORVIK.LCK", "");
    const ToolRun list = FlagmgrOnReadOnlyBoard("list");
    if (list.status == 99) GTEST_SKIP() << "no read-only bind mount here: " << list.err;
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out, "JOHN DOE\tNO\tA.TXT\nMARY\tYES\tB.TXT\n") << lockFile;
    EXPECT_EQ(list.err, "") << lockFile;
    const ToolRun add = FlagmgrOnReadOnlyBoard("clear mary");
    EXPECT_EQ(add.status, 1) << lockFile;
    EXPECT_NE(add.err.find("write-protected"), std::string::npos) << add.err;
  }
  EXPECT_EQ(ReadFlags().size(), 2u);
}

}  // namespace
