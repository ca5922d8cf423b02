// make install and make uninstall as a user runs them: install puts down what the build holds,
// brought up to date as the build's owner, never as root; uninstall leaves the target as it
// was before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/package/package_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// `make TARGET` in the source tree (this one unless told) with the given variables.
std::string Make(const std::string& target, const std::string& variables,
                 const std::string& source = kSource) {
  return "make -s --no-print-directory -C " + Quoted(source) + " " + target + " " + variables;
}

// Every path under `root` with its kind and mode, one a line, sorted: what "as it was" means.
std::string Tree(const std::string& root) {
  std::string listing;
  Shell("cd " + Quoted(root) + " && find . -printf '%p %y %m\\n' | sort", &listing);
  return listing;
}

std::string ConfiguredPrefix() {
  std::string prefix;
  Shell("sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' " + Quoted(kBuild + "/CMakeCache.txt"), &prefix);
  if (!prefix.empty() && prefix.back() == '\n') prefix.pop_back();
  return prefix;
}

// Into a staging root that already holds files of others beside the install's folders: a
// second install over the first, then one uninstall, leaves the root exactly as it was, and
// a second uninstall says there is nothing to take away.
TEST(MakeInstall, UninstallLeavesTheTargetAsItWasBeforeInstall) {
  TempDir dir;
  const std::string prefix = ConfiguredPrefix();
  ASSERT_FALSE(prefix.empty());
  const std::string stage = dir.path() + "/stage";
  const std::string target = stage + prefix;
  ASSERT_EQ(Shell("mkdir -p " + Quoted(target + "/bin") + " " + Quoted(target + "/share/man/man1") +
                  " && touch " + Quoted(target + "/bin/other") + " " +
                  Quoted(target + "/share/man/man1/other.1")),
            0);
  const std::string before = Tree(stage);
  const std::string variables =
      "BUILD=" + Quoted(kBuild) + " PREFIX=" + Quoted(prefix) + " DESTDIR=" + Quoted(stage);

  std::string out;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Shell(Make("install", variables), &out), 0) << out;
  }
  for (const std::string& file : kInstalled) {
    EXPECT_TRUE(FileExists(target + "/" + file)) << file;
  }
  EXPECT_TRUE(FileExists(target + "/share/man/man1/flagdoor.1"));
  ASSERT_EQ(Shell(Make("uninstall", variables), &out), 0) << out;
  EXPECT_EQ(Tree(stage), before);

  EXPECT_NE(Shell(Make("uninstall", variables), &out), 0);
  EXPECT_NE(out.find("nothing installed under " + target), std::string::npos) << out;
}

// A build that cannot be installed as it stands is refused with what to run, and nothing is
// put down. The build here is a stand-in: the four programs and the two files install reads,
// which cmake cannot build.
TEST(MakeInstall, RefusesABuildThatIsMissingForAnotherPrefixOrCannotBeBroughtUpToDate) {
  TempDir dir;
  const std::string build = dir.path() + "/build";
  const std::string stage = dir.path() + "/stage";
  ASSERT_EQ(Shell("mkdir -p " + Quoted(build + "/bin") + " && cd " + Quoted(build) +
                  " && echo CMAKE_INSTALL_PREFIX:PATH=/usr/local >CMakeCache.txt" +
                  " && : >cmake_install.cmake"),
            0);
  const std::string programs = "bin/flagmgr bin/flagdoor bin/doscmd bin/pkzip";
  struct Case {
    std::string name, setup, prefix, expected;
  };
  const std::vector<Case> cases = {
      {"nothing built", "true", "/usr/local", "nothing is built in " + build},
      {"another prefix", "touch " + programs + " && chmod +x " + programs, "/opt/torvik",
       "was built for PREFIX=/usr/local; run make PREFIX=/opt/torvik first"},
      {"no build rules", "true", "/usr/local", build + " could not be brought up to date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Shell("cd " + Quoted(build) + " && " + c.setup), 0);
    std::string out;
    EXPECT_NE(Shell(Make("install", "BUILD=" + Quoted(build) + " PREFIX=" + c.prefix +
                                        " DESTDIR=" + Quoted(stage)),
                    &out),
              0);
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    EXPECT_FALSE(FileExists(stage));
  }
}

// The other user is nobody, who works in a scratch folder: a copy of the source tree (the
// tree itself may stand where nobody may not enter, as in root's home of mode 700) and the
// user's own build and home.
class MakeInstallAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    if (Shell("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv is missing";
    ASSERT_EQ(Shell("chmod 755 " + Quoted(dir.path())), 0);
    if (Shell(AsNobody("cd " + Quoted(dir.path()))) != 0) {
      GTEST_SKIP() << "nobody cannot enter " << dir.path()
                   << " (a folder above it is private): set TMPDIR to a folder every user may"
                      " enter, such as /tmp";
    }
    // What the tree holds but its builds (and git's own folder), readable by every user.
    std::string out;
    ASSERT_EQ(
        Shell("mkdir -m 755 " + Quoted(source) + " && tar -C " + Quoted(kSource) +
                  " --exclude=./.git --exclude='./build*' -cf - . | tar -C " + Quoted(source) +
                  " --no-same-owner -xf - && chmod -R a+rX " + Quoted(source),
              &out),
        0)
        << out;
  }
  // A command line run as the user nobody, with a home of its own.
  std::string AsNobody(const std::string& command) const {
    return "HOME=" + Quoted(dir.path() + "/home") +
           " setpriv --reuid=nobody --regid=nogroup --clear-groups sh -c " + Quoted(command);
  }
  TempDir dir;
  const std::string source = dir.path() + "/source";
};

// The user builds in a tree of their own; root installs and uninstalls from it, as with sudo,
// and brings it up to date first. Nothing in the tree is root's afterwards, and the user's
// build still works.
TEST_F(MakeInstallAsRoot, AfterAUsersMakeLeavesNoFileOfRootsInTheTree) {
  const std::string build = dir.path() + "/build";
  const std::string prefix = dir.path() + "/usr-local";
  ASSERT_EQ(Shell("install -d -o nobody " + Quoted(build) + " " + Quoted(dir.path() + "/home")), 0);
  const std::string variables = "BUILD=" + build + " PREFIX=" + prefix;
  std::string out;
  ASSERT_EQ(
      Shell(AsNobody(Make("build", variables + " CMAKE_FLAGS=-DTORVIK_TESTS=OFF", source)), &out),
      0)
      << out;
  // An out-of-date program, as after an edit: install relinks it, as the tree's owner.
  ASSERT_EQ(Shell("touch -d 2000-01-01 " + Quoted(build + "/bin/pkzip")), 0);

  ASSERT_EQ(Shell(Make("install", variables, source), &out), 0) << out;
  EXPECT_TRUE(FileExists(prefix + "/bin/flagdoor"));
  EXPECT_EQ(Shell("test " + Quoted(build + "/bin/pkzip") + " -nt " + Quoted(dir.path() + "/home")),
            0)
      << "pkzip was not brought up to date";
  std::string foreign;
  Shell("find " + Quoted(build) + " ! -user nobody", &foreign);
  EXPECT_EQ(foreign, "");

  ASSERT_EQ(Shell(Make("uninstall", "PREFIX=" + prefix, source), &out), 0) << out;
  EXPECT_FALSE(FileExists(prefix));
  ASSERT_EQ(Shell(AsNobody(Make("build", variables, source)), &out), 0) << out;
}

// A user who may not write the target is told the line to run as root, with sudo or with su.
// The build is root's and only read: a stand-in of the four programs and the files install
// reads first.
TEST_F(MakeInstallAsRoot, IntoAFolderTheUserCannotWriteSaysHowToRunItAsRoot) {
  const std::string prefix = ConfiguredPrefix();
  const std::string build = dir.path() + "/build";
  const std::string stage = dir.path() + "/stage";
  ASSERT_EQ(Shell("mkdir -m 755 " + Quoted(stage) + " && mkdir -p " + Quoted(build + "/bin") +
                  " && cd " + Quoted(build) + " && echo CMAKE_INSTALL_PREFIX:PATH=" +
                  Quoted(prefix) + " >CMakeCache.txt && : >cmake_install.cmake" +
                  " && touch bin/flagmgr bin/flagdoor bin/doscmd bin/pkzip && chmod -R a+rX ." +
                  " && chmod a+x bin/*"),
            0);
  std::string out;
  EXPECT_NE(Shell(AsNobody(Make(
                      "install",
                      "BUILD=" + Quoted(build) + " PREFIX=" + prefix + " DESTDIR=" + Quoted(stage),
                      source)),
                  &out),
            0);
  EXPECT_NE(out.find(stage + " is not writable for you; run: sudo make install PREFIX=" + prefix),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("su -c 'make install PREFIX=" + prefix), std::string::npos) << out;
  EXPECT_EQ(Tree(stage), ". d 755\n");
}

}  // namespace
