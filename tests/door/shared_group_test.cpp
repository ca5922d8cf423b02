// A board shared by a group, as a real set-up has it: the BBS runs the door as one user, the
// sysop runs flagmgr as another, both in one group, in a group-writable setgid folder, each
// with the umask 022 most accounts have. The users are made with setpriv, so the test needs
// root (CI has it) and skips without.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;

namespace {

constexpr unsigned kBbs = 4201;    // runs the door; its own group is the board's
constexpr unsigned kSysop = 4202;  // runs flagmgr; its own group is its own, the board's too
constexpr unsigned kOutsider = 4203;
constexpr unsigned kBoardGroup = 4201;

struct User {
  unsigned uid, gid;
  std::vector<unsigned> groups;
};
const User kBbsUser{kBbs, kBoardGroup, {kBoardGroup}};
const User kSysopUser{kSysop, kSysop, {kSysop, kBoardGroup}};
const User kOutsiderUser{kOutsider, kOutsider, {kOutsider}};

ToolRun RunAs(const User& user, const char* umask, const std::string& program,
              const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::string groups;
  for (const unsigned group : user.groups) {
    groups += (groups.empty() ? "" : ",") + std::to_string(group);
  }
  std::vector<std::string> line = {"--reuid=" + std::to_string(user.uid),
                                   "--regid=" + std::to_string(user.gid),
                                   "--groups=" + groups,
                                   "--",
                                   "/bin/sh",
                                   "-c",
                                   std::string("umask ") + umask + "; exec \"$@\"",
                                   "sh",
                                   program};
  line.insert(line.end(), args.begin(), args.end());
  return RunToolInEnvironment("/usr/bin/setpriv", line, env);
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info;
}

// Mode 664 and the board's group: what both users need of a file they both change.
void ExpectShared(const std::string& path) {
  const struct stat info = StatOf(path);
  EXPECT_EQ(info.st_mode & 07777, 0664U) << path;
  EXPECT_EQ(info.st_gid, kBoardGroup) << path;
}

class SharedBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "setpriv needs root";
    chmod(dir.path().c_str(), 0755);  // mkdtemp made it the test's alone
    std::filesystem::create_directory("board");
    ASSERT_EQ(chown("board", kSysop, kBoardGroup), 0);
    chmod("board", 02775);
    for (const char* file : {"A.TXT", "B.TXT"}) {
      const std::string path = std::string("board/") + file;
      WriteFileBytes(path, file);
      ASSERT_EQ(chown(path.c_str(), kSysop, kBoardGroup), 0);
      chmod(path.c_str(), 0664);
    }
    WriteFileBytes("board/VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("board/SFDOORS.DAT", SfDoors("John Doe", "1"));
    // The users run copies of the programs beside the board: the build may stand where they
    // may not enter (a clone in root's home, mode 700).
    bin = dir.path() + "/bin";
    std::filesystem::create_directory(bin);
    for (const std::string& program :
         {ToolPath("flagmgr"), ToolPath("doscmd"), ToolPath("pkzip"), WithSeams("flagdoor")}) {
      std::filesystem::copy_file(program,
                                 bin + "/" + std::filesystem::path(program).filename().string());
    }
    std::filesystem::current_path("board");
    env = DoorEnvironment("/dev/null");
    const char* path = std::getenv("PATH");
    SetVariable(env, "COMSPEC", bin + "/doscmd");
    SetVariable(env, "PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
  }

  ToolRun Door() { return RunAs(kBbsUser, "022", bin + "/flagdoor_with_seams", {}, env); }
  ToolRun Manager(const User& user, const char* umask, const std::vector<std::string>& args) {
    return RunAs(user, umask, bin + "/flagmgr", args, env);
  }

  TempDir dir;
  std::string bin;
  std::vector<std::string> env;
};

// Every rewrite of the list, by either user, leaves a list (and its backup) the other may
// change: the door's compaction, the sysop's add-group through TORVIK.NEW, the door again.
TEST_F(SharedBoard, EachUserKeepsTheListOpenToTheOther) {
  // The board started as the set-up says: the sysop's umask 002 once, for the first list.
  ASSERT_EQ(Manager(kSysopUser, "002", {"add", "john doe", "A.TXT"}).status, 0);
  ExpectShared("TORVIK.LST");
  ExpectShared("TORVIK.LCK");

  const ToolRun first = Door();
  ASSERT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  ExpectShared("TORVIK.LST");
  ExpectShared("TORVIK.BAK");

  const ToolRun added = Manager(kSysopUser, "022", {"add", "john doe", "B.TXT"});
  EXPECT_EQ(added.status, 0) << added.err;
  WriteFileBytes("TORVKGRP.1", "JOHN DOE\r\n");
  const ToolRun group = Manager(kSysopUser, "022", {"add-group", "1", "B.TXT"});
  EXPECT_EQ(group.status, 0) << group.err;
  ExpectShared("TORVIK.LST");
  EXPECT_EQ(ReadFlags().size(), 2U);

  const ToolRun second = Door();
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_TRUE(ReadFlags().empty());
  ExpectShared("TORVIK.LST");
  EXPECT_EQ(PacketEntries(kPacket), (std::vector<std::string>{"A.TXT", "B.TXT"}));
}

// A list that is another user's says whose it is and what would let this user in: chmod for
// a member of its group, chgrp or chown for anyone else; chmod u+w would change nothing.
TEST_F(SharedBoard, AFileOfAnotherUserIsToldByItsOwnerAndGroup) {
  ASSERT_EQ(Manager(kSysopUser, "002", {"add", "john doe", "A.TXT"}).status, 0);
  chmod("TORVIK.LST", 0644);

  const ToolRun door = Door();
  EXPECT_EQ(door.status, 5);
  EXPECT_TRUE(std::regex_match(
      door.err, std::regex("flagdoor: TORVIK\\.LST: access denied \\(mode 644, owner uid 4202, "
                           "group 4201: chmod g\\+rw as its owner\\) \\(Runtime error 005 at "
                           "[0-9A-F:]{9}\\.\\)\n")))
      << door.err;

  const ToolRun outsider = Manager(kOutsiderUser, "022", {"add", "bob", "A.TXT", "--force"});
  EXPECT_EQ(outsider.status, 1);
  EXPECT_EQ(outsider.err,
            "flagmgr: TORVIK.LCK: access denied (mode 664, owner uid 4202, group 4201: chgrp it "
            "to a group of this user and chmod g+rw, or chown it)\n");

  const ToolRun check = RunAs(kBbsUser, "022", bin + "/flagdoor_with_seams", {"--check"}, env);
  EXPECT_NE(check.out.find("FAIL  TORVIK.LST cannot be opened for reading and writing (DOS error "
                           "5): make it writable (chmod g+rw as its owner)"),
            std::string::npos)
      << check.out;
}

}  // namespace
