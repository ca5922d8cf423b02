// The real flagdoor, run as a BBS node runs it: doscmd as COMSPEC, pkzip on PATH, a pty as the
// caller's COM1, no local console. The caller's side is read byte for byte from the pty.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/code_location.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kOpening = ".\r\n*** TORVIK Checking for File Flags. . . \r\n";
const std::string kFound = "*** File Flag Found! \r\n";
const std::string kClosing = "*** TORVIK Done! \r\n.\r\n";
const std::string kPacket = "JOHNBBS.QWK";

std::string LogLine(const std::string& file) {
  return "12-21-125 11:27:4  " + file + " sent to JOHN DOE\r\n";
}

class DoorProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  }
  ProgramRun Run() { return RunFlagdoor(env); }

  TempDir dir;
  Pty pty;
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
};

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
                      DeleteCase{"lower_case_yes", {{"JOHN DOE", "A.TXT", "yes"}}, false, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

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

TEST_F(DoorProgramTest, MissingFlaggedFileClearsItsFlagsAndHaltsWithoutClosingNotices) {
  WriteFlagList({{"JOHN DOE", "GONE.TXT", "YES"}, {"JOHN DOE", "B.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(pty.Drain(), kOpening + kFound);
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JOHN DOE", "B.TXT", "NO"}}));
  EXPECT_FALSE(FileExists(kPacket));
  EXPECT_FALSE(FileExists("torvik.LOG"));
}

TEST_F(DoorProgramTest, ReadOnlyFlaggedFileCountsAsMissingAndIsKept) {
  WriteFileBytes("A.TXT", "a");
  MakeReadOnly("A.TXT");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}, {"MARY", "A.TXT", "YES"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(pty.Drain(), kOpening + kFound);
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"MARY", "A.TXT", "YES"}}));
  EXPECT_TRUE(FileExists("A.TXT"));
  EXPECT_FALSE(FileExists(kPacket));
  EXPECT_FALSE(FileExists("torvik.LOG"));
}

TEST_F(DoorProgramTest, MissingConfigurationEndsBeforeAnyNotice) {
  for (const char* missing : {"VELDRA.CFG", "SFDOORS.DAT"}) {
    SCOPED_TRACE(missing);
    TempDir fresh;
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    std::remove(missing);

    const ProgramRun run = Run();

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(pty.Drain(), "");
    EXPECT_FALSE(FileExists("TORVIK.LST"));
  }
}

TEST_F(DoorProgramTest, PortThatCannotBeOpenedStillDelivers) {
  SetVariable(env, "TORVIK_COM1", dir.path() + "/no/such/port");
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(pty.Drain(), "");
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
}

TEST_F(DoorProgramTest, PortNameThatNamesNoDeviceBecomesAFile) {
  // An empty line 6 gives the port name "COM": an ordinary file in the working directory,
  // which every notice's ">" creates anew.
  WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", ""));
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(ReadFileBytes("COM"), ".\r\n");
  EXPECT_EQ(pty.Drain(), "");
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
}

// A delivery that did not reach the packet is no delivery: the flag stays for the next call.
struct NotSentCase {
  const char* what;
  std::string packetBase;
  std::string file;
  bool withComspec;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const NotSentCase& c, std::ostream* out) {
  *out << c.what;
}

class DoorNotSent : public DoorProgramTest, public ::testing::WithParamInterface<NotSentCase> {};

TEST_P(DoorNotSent, KeepsTheFlagAndTheFileAndLogsNothing) {
  const NotSentCase& c = GetParam();
  WriteFileBytes("VELDRA.CFG", VeldraCfg(c.packetBase));
  if (!c.withComspec) RemoveVariable(env, "COMSPEC");
  WriteFileBytes(c.file, "a");
  const std::vector<Flag> flags = {{"JOHN DOE", c.file, "YES"}};
  WriteFlagList(flags);

  const ProgramRun run = Run();

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(pty.Drain(), c.withComspec ? kOpening + kFound + kClosing : "");
  EXPECT_EQ(ReadFlags(), flags);
  EXPECT_FALSE(FileExists("TORVIK.BAK"));  // no compaction ran
  EXPECT_TRUE(FileExists(c.file));
  EXPECT_FALSE(FileExists("torvik.LOG"));
  EXPECT_EQ(PacketEntries(c.packetBase + ".QWK"), std::vector<std::string>{});
  // Nothing the interpreter could have read as a redirection was made.
  EXPECT_FALSE(FileExists("B.TXT"));
  EXPECT_FALSE(FileExists("BBS.QWK"));
}

INSTANTIATE_TEST_SUITE_P(
    Door, DoorNotSent,
    ::testing::Values(NotSentCase{"no_comspec", "JOHNBBS", "A.TXT", false},
                      NotSentCase{"archiver_fails", "NODIR/JOHNBBS", "A.TXT", true},
                      NotSentCase{"file_with_greater", "JOHNBBS", "A>B.TXT", true},
                      NotSentCase{"file_with_less", "JOHNBBS", "A<B.TXT", true},
                      NotSentCase{"file_with_pipe", "JOHNBBS", "A|B.TXT", true},
                      NotSentCase{"file_with_tab", "JOHNBBS", "A\tB.TXT", true},
                      NotSentCase{"packet_with_greater", "JOHN>BBS", "A.TXT", true},
                      NotSentCase{"packet_with_pipe", "JOHN|BBS", "A.TXT", true},
                      // Quoted, the tail would pass the loader's 126 characters and be cut.
                      NotSentCase{"tail_too_long", std::string(36, '"'), std::string(35, '"'),
                                  true}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

TEST_F(DoorProgramTest, ReadOnlyLogIsARunTimeErrorAfterTheDelivery) {
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});
  WriteFileBytes("torvik.LOG", "earlier\r\n");
  MakeReadOnly("torvik.LOG");

  const ProgramRun run = Run();

  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(
      std::regex_match(run.output, std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << run.output;
  // The location names the failed open of the log in the real program, as built for a node.
  if (access("/usr/bin/addr2line", X_OK) == 0 && run.output.size() > 30) {
    const int line = SourceLineOf(
        TORVIK_SOURCE_DIR "/door/delivery_log.cpp",
        "CheckIo(opened == kDosFileNotFound ? TextCreate(LogFile, kLogName) : opened)");
    EXPECT_EQ(Addr2Line(TORVIK_BIN_DIR "/flagdoor", run.output.substr(21, 9)),
              "delivery_log.cpp:" + std::to_string(line));
  }
  // The delivery itself is complete; only the closing notices are missing.
  EXPECT_EQ(pty.Drain(), kOpening + kFound);
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_FALSE(FileExists("A.TXT"));
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), "earlier\r\n");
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

// Ctrl-Break while the archiver runs takes effect once it has ended, at the door's own next
// console write: a break never cuts a child program off half way through the packet.
TEST_F(DoorProgramTest, BreakDuringTheArchiverWaitsForItsEnd) {
  const std::string archiver = dir.path() + "/breaking";
  WriteFileBytes(archiver,
                 "#!/bin/sh\n"
                 "case \"$1\" in\n"
                 "  '/c pkzip'*) echo packing; kill -INT $PPID; sleep 0.3; echo still packing;\n"
                 "               sleep 0.3; echo done; : > PACKED ;;\n"
                 "  *) exec " +
                     std::string(TORVIK_BIN_DIR) +
                     "/doscmd \"$@\" ;;\n"
                     "esac\n");
  chmod(archiver.c_str(), 0755);
  SetVariable(env, "COMSPEC", archiver);
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  const ProgramRun run = Run();

  EXPECT_EQ(run.status, 255);
  EXPECT_TRUE(FileExists("PACKED"));  // the archiver ran to its end before the door ended
  EXPECT_EQ(pty.Drain(), kOpening + kFound);
  EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JOHN DOE", "A.TXT", "NO"}}));
  EXPECT_FALSE(FileExists("torvik.LOG"));
}

TEST_F(DoorProgramTest, LeavesTheLineSettingsOfTheCallersPortAsItFoundThem) {
  // A modem line that reports hang-ups (CLOCAL clear) still does after the run.
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  pty.SetLocalLine(false);

  EXPECT_EQ(Run().status, 0);

  EXPECT_FALSE(pty.LocalLine());
  EXPECT_EQ(pty.Drain(), kOpening + kFound + kClosing);
}

TEST_F(DoorProgramTest, PortThatTakesNothingCostsTheNoticesAndNotTheRun) {
  // Nobody reads the caller's side and its buffer is full: each notice gives up after the
  // write timeout, and the file is still delivered. A watchdog starts reading the caller's
  // side after 30 seconds, so that a door that hangs still ends and the test fails.
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  pty.FillUntilFull();
  SetVariable(env, "TORVIK_WRITE_TIMEOUT", "0.2");
  std::mutex lock;
  std::condition_variable ended;
  std::atomic<bool> doorEnded{false};
  std::atomic<bool> watchdogRead{false};
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> held(lock);
    if (ended.wait_for(held, std::chrono::seconds(30), [&] { return doorEnded.load(); })) return;
    watchdogRead = true;
    held.unlock();
    while (!pty.Drain().empty() || !doorEnded) {
    }
  });

  const ProgramRun run = Run();
  {
    std::lock_guard<std::mutex> held(lock);
    doorEnded = true;
  }
  ended.notify_all();  // the watchdog, when it already reads, stops once the side is empty
  watchdog.join();

  EXPECT_FALSE(watchdogRead) << "the door waited for the caller's side to be read";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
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
