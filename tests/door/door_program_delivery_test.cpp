// The real flagdoor, run as a BBS node runs it (tests/door/door_program_fixture.h): which flag
// is served, what the interpreter and the archiver are handed, what is deleted and logged.
// The caller's side is read byte for byte from the pty.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

TEST_F(DoorProgramTest, ServesTheCallersFirstFlagAndRemovesAllItsRecordsForThatFile) {
  WriteFileBytes("REPORT.TXT", "the report");
  WriteFileBytes("OTHER.TXT", "another file");
  const std::vector<Flag> before = {{"MARY", "OTHER.TXT", "NO"},
                                    {"JOHN DOE", "REPORT.TXT", "NO"},
                                    {"JOHN DOE", "OTHER.TXT", "YES"},
                                    {"JOHN DOE", "REPORT.TXT", "YES"}};
  WriteFlagList(before);

  const ProgramRun run = Run();

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");  // nothing on the door's standard streams
  EXPECT_EQ(pty.Drain(), kOpening + kFound + kClosing);
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"REPORT.TXT"});
  // The later "YES" was never read: the search stopped at the served record.
  EXPECT_TRUE(FileExists("REPORT.TXT"));
  EXPECT_EQ(ReadFlags(),
            (std::vector<Flag>{{"MARY", "OTHER.TXT", "NO"}, {"JOHN DOE", "OTHER.TXT", "YES"}}));
  EXPECT_EQ(ReadFlags("TORVIK.BAK"), before);
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("REPORT.TXT"));
}

// Each tail exactly as the interpreter receives it, as one argument: blanks around ">" matter
// to the interpreter, and the caller's side alone cannot show the blank after the sign.
TEST_F(DoorProgramTest, HandsTheInterpreterEachTailAsOneArgument) {
  const std::string recorder = dir.path() + "/recorder";
  WriteFileBytes(recorder, "#!/bin/sh\nprintf '%s [%s]\\n' \"$#\" \"$1\" >> TAILS\nexec " +
                               std::string(TORVIK_BIN_DIR) + "/doscmd \"$@\"\n");
  chmod(recorder.c_str(), 0755);
  SetVariable(env, "COMSPEC", recorder);
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(ReadFileBytes("TAILS"),
            "1 [/c echo .> COM1]\n"
            "1 [/c echo *** TORVIK Checking for File Flags. . . > COM1]\n"
            "1 [/c @echo *** File Flag Found! >COM1]\n"
            "1 [/c pkzip JOHNBBS.QWK A.TXT -o]\n"
            "1 [/c echo *** TORVIK Done! > COM1]\n"
            "1 [/c echo .> COM1]\n");
  EXPECT_EQ(pty.Drain(), kOpening + kFound + kClosing);
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
}

struct DeleteCase {
  const char* what;
  std::vector<Flag> flags;
  bool deleted;
  std::vector<Flag> after;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const DeleteCase& c, std::ostream* out) {
  *out << c.what;
}

class DoorDeleteCases : public DoorProgramTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DoorDeleteCases, DeletesOnlyWhenAskedAndNoOtherFlagNamesTheFile) {
  WriteFileBytes("A.TXT", "a");
  WriteFlagList(GetParam().flags);

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(FileExists("A.TXT"), !GetParam().deleted);
  EXPECT_EQ(ReadFlags(), GetParam().after);
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
}

INSTANTIATE_TEST_SUITE_P(
    Door, DoorDeleteCases,
    ::testing::Values(DeleteCase{"yes", {{"JOHN DOE", "A.TXT", "YES"}}, true, {}},
                      // A "YES" on an earlier record with no file still counts for the file served.
                      DeleteCase{"earlier_yes",
                                 {{"JOHN DOE", "", "YES"}, {"JOHN DOE", "A.TXT", "NO"}},
                                 true,
                                 {{"JOHN DOE", "", "YES"}}},
                      DeleteCase{"other_user_keeps_it",
                                 {{"JOHN DOE", "A.TXT", "YES"}, {"MARY", "A.TXT", "NO"}},
                                 false,
                                 {{"MARY", "A.TXT", "NO"}}},
                      DeleteCase{"lower_case_yes", {{"JOHN DOE", "A.TXT", "yes"}}, false, {}},
                      // Another spelling of the same file is the same file.
                      DeleteCase{"other_spelling_keeps_it",
                                 {{"JOHN DOE", "A.TXT", "YES"}, {"MARY", ".\\A.TXT", "NO"}},
                                 false,
                                 {{"MARY", ".\\A.TXT", "NO"}}},
                      DeleteCase{"other_separator_keeps_it",
                                 {{"JOHN DOE", "A.TXT", "YES"}, {"MARY", "./A.TXT", "NO"}},
                                 false,
                                 {{"MARY", "./A.TXT", "NO"}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// A file the door itself works with is sent when flagged, but never erased: the list, the
// drop files and the log stay whatever the flag asked.
TEST_F(DoorProgramTest, NeverErasesItsOwnFiles) {
  for (const char* own : {"TORVIK.LST", "SFDOORS.DAT", "VELDRA.CFG", "torvik.LOG"}) {
    SCOPED_TRACE(own);
    WriteFileBytes("torvik.LOG", "earlier\r\n");
    std::remove(kPacket.c_str());
    WriteFlagList({{"JOHN DOE", own, "YES"}, {"MARY", "A.TXT", "NO"}});

    EXPECT_EQ(Run().status, 0);

    EXPECT_TRUE(FileExists(own));
    EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{own});
    EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"MARY", "A.TXT", "NO"}}));
  }
}

// The served file in a folder, flagged for another user as the same file spelt otherwise.
TEST_F(DoorProgramTest, KeepsAFileAnotherFlagNamesInOtherWords) {
  mkdir("FILES", 0755);
  WriteFileBytes("FILES/X.TXT", "x");
  WriteFlagList({{"JOHN DOE", "FILES\\X.TXT", "YES"}, {"MARY", "FILES/X.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"X.TXT"});
  EXPECT_TRUE(FileExists("FILES/X.TXT"));
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"MARY", "FILES/X.TXT", "NO"}}));
}

// A list of 65537 records made elsewhere: the 16-bit count wraps to 1, so the first flag is
// served, and the 65536 flags after it that name the same file still keep it.
TEST_F(DoorProgramTest, KeepsAFileFlagsPastTheCountsWrapStillName) {
  WriteFileBytes("A.TXT", "a");
  std::vector<Flag> flags(65537, Flag{"MARY", "A.TXT", "NO"});
  flags.front() = {"JOHN DOE", "A.TXT", "YES"};
  WriteFlagList(flags);

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_TRUE(FileExists("A.TXT"));
  EXPECT_EQ(ReadFlags().size(), 65536u);
}

struct NothingServedCase {
  const char* what;
  std::string caller;
  std::vector<Flag> flags;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const NothingServedCase& c, std::ostream* out) {
  *out << c.what;
}

class DoorNothingServed : public DoorProgramTest,
                          public ::testing::WithParamInterface<NothingServedCase> {};

TEST_P(DoorNothingServed, SendsOnlyTheOpeningAndClosingNotices) {
  WriteFileBytes("SFDOORS.DAT", SfDoors(GetParam().caller, "1"));
  WriteFileBytes("A.TXT", "a");
  WriteFlagList(GetParam().flags);

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(pty.Drain(), kOpening + kClosing);
  EXPECT_EQ(ReadFlags(), GetParam().flags);
  EXPECT_FALSE(FileExists("TORVIK.BAK"));
  EXPECT_FALSE(FileExists(kPacket));
  EXPECT_FALSE(FileExists("torvik.LOG"));
}

INSTANTIATE_TEST_SUITE_P(
    Door, DoorNothingServed,
    ::testing::Values(
        NothingServedCase{"empty_list", "John Doe", {}},
        NothingServedCase{"other_users_only", "John Doe", {{"MARY", "A.TXT", "YES"}}},
        // Names compare byte for byte; the caller's name is upper-cased, the record's is not.
        NothingServedCase{"lower_case_record", "John Doe", {{"john doe", "A.TXT", "NO"}}},
        NothingServedCase{"trailing_blank", "John Doe", {{"JOHN DOE ", "A.TXT", "NO"}}},
        NothingServedCase{"no_file_named", "John Doe", {{"JOHN DOE", "", "YES"}}},
        // A UserName holds 30 characters; a longer caller matches none.
        NothingServedCase{"caller_over_30",
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234",
                          {{"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "A.TXT", "NO"}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST_F(DoorProgramTest, NoFlagListIsCreatedEmpty) {
  EXPECT_EQ(Run().status, 0);
  EXPECT_TRUE(FileExists("TORVIK.LST"));
  EXPECT_EQ(ReadFileBytes("TORVIK.LST"), "");
  EXPECT_EQ(pty.Drain(), kOpening + kClosing);
}

TEST_F(DoorProgramTest, LogIsAppendedAcrossRuns) {
  WriteFileBytes("A.TXT", "a");
  WriteFileBytes("B.TXT", "b");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}, {"JOHN DOE", "B.TXT", "NO"}});
  WriteFileBytes("torvik.LOG", "earlier\r\n\x1a");

  EXPECT_EQ(Run().status, 0);
  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(ReadFileBytes("torvik.LOG"), "earlier\r\n" + LogLine("A.TXT") + LogLine("B.TXT"));
  EXPECT_EQ(PacketEntries(kPacket), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
}

// Names that the interpreter would split at a blank, or that the archiver would take as an
// option, reach it as the one file name they are.
struct AwkwardNameCase {
  const char* what;
  std::string packetBase;
  std::string file;
};
void PrintTo(const AwkwardNameCase& c, std::ostream* out) {
  *out << c.what;
}

class DoorAwkwardName : public DoorProgramTest,
                        public ::testing::WithParamInterface<AwkwardNameCase> {};

TEST_P(DoorAwkwardName, ReachesTheArchiverAsOneName) {
  const AwkwardNameCase& c = GetParam();
  WriteFileBytes("VELDRA.CFG", VeldraCfg(c.packetBase));
  // Files that a split name would pick up instead.
  WriteFileBytes("MY", "not flagged");
  WriteFileBytes("REPORT.TXT", "not flagged");
  WriteFileBytes(c.file, "the flagged file");
  WriteFlagList({{"JOHN DOE", c.file, "YES"}});

  const ProgramRun run = Run();

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(pty.Drain(), kOpening + kFound + kClosing);
  EXPECT_EQ(PacketEntries("./" + c.packetBase + ".QWK"), std::vector<std::string>{c.file});
  EXPECT_FALSE(FileExists(c.file));  // sent, then deleted as asked
  EXPECT_EQ(ReadFileBytes("MY"), "not flagged");
  EXPECT_EQ(ReadFileBytes("REPORT.TXT"), "not flagged");
  EXPECT_FALSE(FileExists("BOB"));
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine(c.file));
}

INSTANTIATE_TEST_SUITE_P(
    Door, DoorAwkwardName,
    ::testing::Values(AwkwardNameCase{"file_with_blank", "JOHNBBS", "MY REPORT.TXT"},
                      AwkwardNameCase{"packet_with_blank", "BOB PACK", "A.TXT"},
                      AwkwardNameCase{"both_with_blanks", "BOB  PACK", "MY  REPORT.TXT"},
                      AwkwardNameCase{"file_with_quote", "JOHNBBS", "MY\"REPORT.TXT"},
                      AwkwardNameCase{"file_with_quote_and_blank", "JOHNBBS", "MY \"R\" A.TXT"},
                      AwkwardNameCase{"file_like_an_option", "JOHNBBS", "-O"},
                      AwkwardNameCase{"file_like_an_option_with_extension", "JOHNBBS", "-X.TXT"},
                      AwkwardNameCase{"packet_like_an_option", "-BOB", "A.TXT"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
