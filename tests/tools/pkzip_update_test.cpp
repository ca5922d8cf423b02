// An archive that already holds entries is never lost while pkzip adds to it: killed at any
// rename, unlink, link or flush that pkzip or zip makes, the archive's name holds the old
// archive or the new one, each whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/file_op_tracer.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Entries(const std::string& archive) {
  return RunTool("/usr/bin/unzip", {"-Z1", archive}).out;
}

bool Whole(const std::string& archive) {
  return RunTool("/usr/bin/unzip", {"-tqq", archive}).status == 0;
}

std::string Where(const std::string& archive, const TracedRun& run) {
  const FileOp& op = run.killedAt;
  return archive + ": " + op.program + " killed at its " + op.call + " of " + op.path;
}

TEST(PkzipUpdate, KilledAtAnyRenameUnlinkOrFlushTheArchiveIsTheOldOrTheNew) {
  if (!FileOpTracingWorks()) GTEST_SKIP() << "this machine lets no process trace another";
  const std::vector<std::string> env = {"PATH=" + ToolSearchPath()};
  // BOBPACK has no extension, so its update also goes through the second name that
  // StartArchiveUpdate makes for zip; BOB.QWK is read under its own name.
  for (const std::string archive : {"BOB.QWK", "BOBPACK"}) {
    int kills = 0;
    // Each round builds the archive anew and passes the next higher count to the tracer. The loop
    // has no bound of its own: it ends at the first run that is not killed, which must have
    // succeeded and left all three entries.
    for (int at = 1;; ++at) {
      TempDir dir;
      WriteFileBytes("MAIL.DAT", "the mail door's messages");
      WriteFileBytes("A.TXT", "delivered before");
      WriteFileBytes("B.TXT", "delivered now");
      ASSERT_EQ(RunTool(ToolPath("pkzip"), {archive, "MAIL.DAT", "A.TXT"}, env).status, 0);
      // The new archive must get this mode before it is renamed in, or a kill right after the
      // rename would show another one.
      chmod(archive.c_str(), 0640);
      const TracedRun run = RunTraced(ToolPath("pkzip"), {archive, "B.TXT", "-o"}, env, at);
      const std::string entries = Entries(archive);
      struct stat info {};
      ASSERT_EQ(stat(archive.c_str(), &info), 0) << (run.killed ? Where(archive, run) : archive);
      EXPECT_EQ(info.st_mode & 07777, 0640u) << archive << ": the archive keeps its mode";
      if (!run.killed) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(entries, "MAIL.DAT\nA.TXT\nB.TXT\n");
        break;
      }
      ++kills;
      EXPECT_TRUE(entries == "MAIL.DAT\nA.TXT\n" || entries == "MAIL.DAT\nA.TXT\nB.TXT\n")
          << Where(archive, run) << ": " << entries;
      EXPECT_TRUE(Whole(archive)) << Where(archive, run);
    }
    // Without this floor a tracer that never kills would pass on the first round. The three are
    // the work file's flush, the rename and the folder's flush.
    EXPECT_GE(kills, 3) << archive << ": the update is written, flushed and renamed in";
  }
}

}  // namespace
