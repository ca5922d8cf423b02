// The real flagdoor, run as a BBS node runs it (tests/door/door_program_fixture.h): a
// flagged file missing or read-only, the configuration missing, a delivery that cannot be
// packed, a log that cannot be written, and a break while the archiver runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/code_location.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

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
  if (!c.withComspec) SetVariable(env, "COMSPEC", "");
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
    ::testing::Values(
        NotSentCase{"empty_comspec", "JOHNBBS", "A.TXT", false},
        // A packet name with nothing before ".QWK" would be a hidden file nobody sends.
        NotSentCase{"empty_line5", "", "A.TXT", true},
        NotSentCase{"folder_only_line5", "QWK\\", "A.TXT", true},
        NotSentCase{"archiver_fails", "NODIR/JOHNBBS", "A.TXT", true},
        NotSentCase{"file_with_greater", "JOHNBBS", "A>B.TXT", true},
        NotSentCase{"file_with_less", "JOHNBBS", "A<B.TXT", true},
        NotSentCase{"file_with_pipe", "JOHNBBS", "A|B.TXT", true},
        NotSentCase{"file_with_tab", "JOHNBBS", "A\tB.TXT", true},
        NotSentCase{"packet_with_greater", "JOHN>BBS", "A.TXT", true},
        NotSentCase{"packet_with_pipe", "JOHN|BBS", "A.TXT", true},
        // Quoted, the tail would pass the loader's 126 characters and be cut.
        NotSentCase{"tail_too_long", std::string(36, '"'), std::string(35, '"'), true},
        // Line 5 cut to 40 characters leaves ".QW" of the ".QWK": another file.
        NotSentCase{"packet_loses_its_extension", std::string(37, 'P'), "A.TXT", true}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// A length byte past its field's capacity (30, 35, 3) is a damaged record. Read cut to its
// capacity, the file name of such a record holds the zero bytes after the name, which the
// archiver is never handed: every run said "Not Sent! Flag Kept." and the caller's later flags
// never went. The door passes over a damaged record as naming no file; it stays in the list.
TEST_F(DoorProgramTest, ADamagedLengthByteNeverHoldsTheCallersLaterFlagsBack) {
  for (const size_t lengthByte : {size_t{0}, size_t{31}, size_t{67}}) {
    SCOPED_TRACE(lengthByte);
    TempDir fresh;
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
    WriteFileBytes("A.TXT", "a");
    WriteFileBytes("B.TXT", "b");
    std::string damaged = RecordBytes("JOHN DOE", "A.TXT", "YES");
    damaged[lengthByte] = static_cast<char>(200);
    WriteFileBytes("TORVIK.LST", damaged + RecordBytes("JOHN DOE", "B.TXT", "NO"));

    EXPECT_EQ(Run().status, 0);

    EXPECT_EQ(pty.Drain(), kOpening + kFound + kClosing);
    EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"B.TXT"});
    EXPECT_EQ(ReadFileBytes("TORVIK.LST"), damaged);
    EXPECT_TRUE(FileExists("A.TXT"));  // the damaged record's "YES" counts for nothing
    EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("B.TXT"));
  }
}

TEST_F(DoorProgramTest, ReadOnlyLogIsARunTimeErrorAfterTheDelivery) {
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});
  WriteFileBytes("torvik.LOG", "earlier\r\n");
  MakeReadOnly("torvik.LOG");

  const ProgramRun run = RunShippedFlagdoor(env);

  EXPECT_EQ(run.status, 5);
  EXPECT_TRUE(
      std::regex_match(run.output, std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")))
      << run.output;
  // The location names the failed open of the log in the real program, as built for a node.
  if (access("/usr/bin/addr2line", X_OK) == 0 && run.output.size() > 30) {
    const int line =
        SourceLineOf(TORVIK_SOURCE_DIR "/door/delivery_log.cpp", "WithCallSite(opened)");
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

}  // namespace

// A file that changes while the archiver reads it may be packed torn (each entry's checksum
// right, neither version whole): the door compares the file after packing with the file before
// (size, modification and change time), and on a difference keeps the flag, erases nothing,
// logs nothing and says why. The next run packs it again.
TEST_F(DoorProgramTest, AFileThatChangesWhileItIsPackedIsNotSent) {
  const struct {
    const char* what;
    const char* change;  // shell words run on A.TXT as the archiver starts
  } cases[] = {
      {"appended", "printf more >> A.TXT"},
      {"cut short", ": > A.TXT"},
      {"given another time alone", "touch -d 2001-01-01 A.TXT"},
      {"given another mode alone", "chmod 600 A.TXT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir fresh;
    SetUp();
    WriteFileBytes("A.TXT", "the first version");
    WriteFlagList({{"JOHN DOE", "A.TXT", "YES"}});
    const std::string interpreter = fresh.path() + "/changing-interpreter";
    WriteFileBytes(interpreter, std::string("#!/bin/sh\n") + "case \"$1\" in \"/c pkzip \"*) " +
                                    c.change + ";; esac\n" +
                                    "exec " TORVIK_BIN_DIR "/doscmd \"$@\"\n");
    chmod(interpreter.c_str(), 0755);
    std::vector<std::string> changing = env;
    SetVariable(changing, "COMSPEC", interpreter);

    const ProgramRun run = RunFlagdoor(changing);

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors,
              "flagdoor: A.TXT: not sent, the flag is kept: it changed while it was packed (its "
              "size or times differ from before); the next delivery packs it again\n");
    EXPECT_EQ(ReadFlags(), (std::vector<Flag>{{"JOHN DOE", "A.TXT", "YES"}}));
    EXPECT_TRUE(FileExists("A.TXT"));
    EXPECT_FALSE(FileExists("torvik.LOG"));

    ASSERT_EQ(Run().status, 0);
    EXPECT_TRUE(ReadFlags().empty());
    EXPECT_FALSE(FileExists("A.TXT"));
    EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
    EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
  }
}
