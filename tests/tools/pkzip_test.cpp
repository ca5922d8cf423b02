/*
 * Runs the built pkzip program on real files and checks what it leaves behind: the archive as
 * unzip reads it, the exit status and the exact text on stderr. Each test first makes a TempDir,
 * then its input files, because the relative names used from there on are meant to land in that
 * folder. Cases that loop make a new one per round, so no archive carries over to the next. The
 * last test skips the process and calls the argument parser directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"
#include "tools/pkzip/pkzip_arguments.h"

namespace {

// The search path is a parameter because pkzip finds zip through PATH: a test can hide zip or put
// its own in front.
ToolRun Pkzip(const std::vector<std::string>& args,
              const std::string& searchPath = ToolSearchPath(), std::vector<std::string> env = {}) {
  env.push_back("PATH=" + searchPath);
  return RunTool(ToolPath("pkzip"), args, env);
}

// The entry names of an archive, one per line, in archive order (zipinfo's short form).
std::string Entries(const std::string& archive) {
  return RunTool("/usr/bin/unzip", {"-Z1", archive}).out;
}

std::string EntryContent(const std::string& archive, const std::string& entry) {
  // With -p unzip writes only the entry's bytes, with no names or headings, so the result can be
  // compared whole.
  return RunTool("/usr/bin/unzip", {"-p", archive, entry}).out;
}

TEST(Pkzip, CreatesAddsAndReplacesEntriesUnderTheirBaseNames) {
  TempDir dir;
  mkdir("files", 0755);
  WriteFileBytes("files/report.txt", "first report");
  WriteFileBytes("notes.txt", "notes");

  // The typed FILES\REPORT.TXT has to find files/report.txt, and the entry takes the name as it
  // stands on disk, without its folder.
  ToolRun run = Pkzip({"BOB.QWK", "FILES\\REPORT.TXT", "-o"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Entries("BOB.QWK"), "report.txt\n");

  ASSERT_EQ(Pkzip({"bob.qwk", "notes.txt"}).status, 0);  // found case-blind
  EXPECT_FALSE(FileExists("bob.qwk"));
  EXPECT_EQ(Entries("BOB.QWK"), "report.txt\nnotes.txt\n");

  WriteFileBytes("files/report.txt", "second report");
  // A replaced entry keeps its place: report.txt is still listed first and once, though its
  // content is new.
  ASSERT_EQ(Pkzip({"-o", "Bob.Qwk", "files/Report.Txt"}).status, 0);
  EXPECT_EQ(Entries("BOB.QWK"), "report.txt\nnotes.txt\n");
  EXPECT_EQ(EntryContent("BOB.QWK", "report.txt"), "second report");
  EXPECT_EQ(EntryContent("BOB.QWK", "notes.txt"), "notes");
}

TEST(Pkzip, DriveNamesReachTheMappedFolder) {
  TempDir dir;
  mkdir("qwk", 0755);
  WriteFileBytes("qwk/notes.txt", "N");
  std::vector<std::string> drive = {"TORVIK_DRIVE_C=" + dir.path()};
  // Both spellings of the drive letter, C: and c:, must lead to the folder named in
  // TORVIK_DRIVE_C.
  ASSERT_EQ(Pkzip({"C:\\QWK\\BOB.QWK", "c:\\qwk\\NOTES.TXT", "-o"}, ToolSearchPath(), drive).status,
            0);
  EXPECT_EQ(Entries("qwk/BOB.QWK"), "notes.txt\n");
}

TEST(Pkzip, SeveralFilesInOneRun) {
  TempDir dir;
  WriteFileBytes("a.txt", "A");
  WriteFileBytes("b.txt", "B");
  // The option stands between two files here, so it must not end the list of files.
  ASSERT_EQ(Pkzip({"PACK.ZIP", "A.TXT", "-o", "B.TXT"}).status, 0);
  EXPECT_EQ(Entries("PACK.ZIP"), "a.txt\nb.txt\n");
}

// -o gives the archive the time of its newest entry; without it the archive has the time
// it was written.
TEST(Pkzip, OptionOSetsTheArchiveTimeToTheNewestEntry) {
  TempDir dir;
  WriteFileBytes("old.txt", "old");
  const time_t past = 978307200;  // 2001-01-01 00:00:00 UTC, even, so a DOS time holds it
  utimbuf times{past, past};
  utime("old.txt", &times);
  struct stat info;

  ASSERT_EQ(Pkzip({"WITH.ZIP", "old.txt", "-o"}).status, 0);
  ASSERT_EQ(stat("WITH.ZIP", &info), 0);
  // A DOS time carries no time zone, so a day of slack keeps the check from depending on the zone
  // the test runs in.
  EXPECT_LT(std::abs(static_cast<long>(info.st_mtime - past)), 86400L);

  // Updated, the archive takes the time of its newest entry, old or new.
  WriteFileBytes("older.txt", "older");
  // 365 days before 2001-01-01 is 2000-01-02. Had the archive taken the time of the entry added
  // last, it would be 31536000 seconds off, far beyond the day allowed below.
  const time_t earlier = past - 86400 * 365;
  utimbuf olderTimes{earlier, earlier};
  utime("older.txt", &olderTimes);
  ASSERT_EQ(Pkzip({"WITH.ZIP", "older.txt", "-o"}).status, 0);
  ASSERT_EQ(stat("WITH.ZIP", &info), 0);
  EXPECT_LT(std::abs(static_cast<long>(info.st_mtime - past)), 86400L);

  ASSERT_EQ(Pkzip({"WITHOUT.ZIP", "old.txt"}).status, 0);
  ASSERT_EQ(stat("WITHOUT.ZIP", &info), 0);
  EXPECT_GT(info.st_mtime, past + 86400);
}

// An archive name without an extension keeps its name: zip alone would make it NAME.zip.
TEST(Pkzip, AnArchiveNameWithoutExtensionIsKept) {
  TempDir dir;
  WriteFileBytes("a.txt", "A");
  WriteFileBytes("b.txt", "B");
  ASSERT_EQ(Pkzip({"PACKET", "a.txt"}).status, 0);
  // The second run must find the file the first one made; both entries in PACKET show that it was
  // updated and not started anew.
  ASSERT_EQ(Pkzip({"PACKET", "b.txt"}).status, 0);
  EXPECT_EQ(Entries("PACKET"), "a.txt\nb.txt\n");
  EXPECT_FALSE(FileExists("PACKET.zip"));
}

TEST(Pkzip, ANameThatLooksLikeAnOptionIsStillAFile) {
  TempDir dir;
  WriteFileBytes("-q.txt", "dash");
  ASSERT_EQ(Pkzip({"D.ZIP", ".\\-Q.TXT"}).status, 0);
  EXPECT_EQ(Entries("D.ZIP"), "-q.txt\n");
  EXPECT_EQ(EntryContent("D.ZIP", "-q.txt"), "dash");
}

struct RefusalCase {
  std::vector<std::string> args;
  std::string searchPath;
  std::string message;
};

TEST(Pkzip, RefusesWithAMessageAndLeavesNoArchive) {
  const std::string usage = "Usage: pkzip ZIPFILE FILE... [-o]\n";
  // Messages repeat the name as it was typed. One missing file refuses the whole run even after a
  // good one, and in -or the o is accepted, so the message names only -r.
  const std::vector<RefusalCase> cases = {
      {{"OUT.ZIP", "MISSING.TXT"}, ToolSearchPath(), "pkzip: MISSING.TXT not found\n"},
      {{"OUT.ZIP", "here.txt", "NODIR\\X.TXT"},
       ToolSearchPath(),
       "pkzip: NODIR\\X.TXT not found\n"},
      {{"OUT.ZIP", "SUB"}, ToolSearchPath(), "pkzip: SUB is not a file\n"},
      {{"NODIR\\OUT.ZIP", "here.txt"},
       ToolSearchPath(),
       "pkzip: cannot create NODIR\\OUT.ZIP: path not found\n"},
      {{"OUT.ZIP", "here.txt", "-x"}, ToolSearchPath(), "pkzip: unknown option -x\n"},
      {{"OUT.ZIP", "-or", "here.txt"}, ToolSearchPath(), "pkzip: unknown option -r\n"},
      {{"OUT.ZIP", "here.txt"}, "/nonexistent", "pkzip: zip not found on PATH\n"},
      {{"OUT.ZIP", "-o"}, ToolSearchPath(), usage},
      {{}, ToolSearchPath(), usage},
  };
  for (const RefusalCase& c : cases) {
    TempDir dir;
    WriteFileBytes("here.txt", "here");
    mkdir("sub", 0755);
    ToolRun run = Pkzip(c.args, c.searchPath);
    // The last case has no arguments, and back() on an empty vector is undefined.
    std::string shown = c.args.empty() ? "(none)" : c.args.back();
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_EQ(run.err, c.message) << shown;
    EXPECT_FALSE(FileExists("OUT.ZIP")) << shown;
  }
}

// A packet marked read-only stays as it was, with or without an extension.
TEST(Pkzip, LeavesAReadOnlyArchiveAsItWas) {
  for (const char* packet : {"OLD.QWK", "OLDPACK"}) {
    TempDir dir;
    WriteFileBytes("here.txt", "here");
    ASSERT_EQ(Pkzip({packet, "here.txt"}).status, 0);
    const std::string before = ReadFileBytes(packet);
    // The archive can be locked only now, since the run above had to create it.
    MakeReadOnly(packet);
    WriteFileBytes("new.txt", "new");
    const ToolRun run = Pkzip({packet, "new.txt"});
    EXPECT_EQ(run.status, 1) << packet;
    EXPECT_EQ(run.err, std::string("pkzip: cannot update ") + packet + ": read-only\n");
    EXPECT_EQ(ReadFileBytes(packet), before) << packet;
  }
}

TEST(Pkzip, ZipsOwnFailureStatusIsPassedOn) {
  TempDir dir;
  WriteFileBytes("BROKEN.QWK", "this is not a zip archive");
  WriteFileBytes("a.txt", "A");
  ToolRun run = Pkzip({"BROKEN.QWK", "a.txt"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, 1);  // zip's own code, not one of pkzip's refusals
}

// A zip that fails after writing leaves the archive as it was and nothing of pkzip's beside it;
// its status is pkzip's.
TEST(Pkzip, AFailedZipLeavesTheArchiveAsItWas) {
  for (const char* archive : {"P.QWK", "PACKET"}) {
    TempDir dir;
    WriteFileBytes("a.txt", "A");
    WriteFileBytes("b.txt", "B");
    ASSERT_EQ(Pkzip({archive, "a.txt"}).status, 0);
    const std::string before = ReadFileBytes(archive);
    mkdir("fake", 0755);
    WriteFileBytes("fake/zip", "#!/bin/sh\n/usr/bin/zip \"$@\"\nexit 12\n");
    chmod("fake/zip", 0755);
    const ToolRun run = Pkzip({archive, "b.txt", "-o"}, dir.path() + "/fake:" + ToolSearchPath());
    EXPECT_EQ(run.status, 12) << archive;
    EXPECT_EQ(ReadFileBytes(archive), before) << archive;
    // The whole listing is compared, so a leftover work file would show up as an extra line.
    // Capitals sort before small letters in the expected order.
    EXPECT_EQ(RunTool("/bin/sh", {"-c", "ls"}).out, std::string(archive) + "\na.txt\nb.txt\nfake\n")
        << archive;
  }
}

// The door's own command tail, through the command interpreter.
TEST(Pkzip, RunsThroughDoscmdAsTheDoorCallsIt) {
  TempDir dir;
  WriteFileBytes("REPORT.TXT", "report");
  // The tail is one argument ending in a carriage return. Doscmd has to drop that, or pkzip would
  // be given "-o\r" as its last word.
  ToolRun run = RunTool(ToolPath("doscmd"), {"/c pkzip BOB.QWK REPORT.TXT -o\r"},
                        {"PATH=" + ToolSearchPath()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Entries("BOB.QWK"), "REPORT.TXT\n");
}

TEST(PkzipArguments, OptionsMayStandAnywhere) {
  const char* argv[] = {"pkzip", "-O", "A.ZIP", "B.TXT", "-o", "C.TXT"};
  PkzipRequest request;
  std::string error;
  // The count of 6 includes the program name, which is skipped. The first word that is no option
  // becomes the archive and the rest the files, in order; -O and -o mean the same, and giving both
  // does no harm.
  ASSERT_TRUE(ParsePkzipArguments(6, argv, request, error));
  EXPECT_EQ(request.archive, "A.ZIP");
  EXPECT_EQ(request.files, (std::vector<std::string>{"B.TXT", "C.TXT"}));
  EXPECT_TRUE(request.newestTime);
}

}  // namespace
