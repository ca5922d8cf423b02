// scripts/install-deps.sh for a user who cannot become root here: one message, with the lines
// to run, and nothing tried. The script runs on a PATH of its own, a folder of links to the
// tools it looks for with zip left out and with stand-ins for id (an ordinary user) and sudo,
// and without a terminal, as under make deb in a pipe. apt-get is on no folder of that PATH,
// so nothing is ever installed here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/package/package_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(InstallDeps, WithoutRootSaysOnceWhatToRun) {
  if (!Have("setsid")) GTEST_SKIP() << "setsid is missing (apt-get install util-linux)";
  TempDir dir;
  const std::string bin = dir.path() + "/bin";
  std::string links = "mkdir " + Quoted(bin);
  for (const char* tool : {"bash", "dirname", "basename", "cmake", "ninja", "g++", "unzip", "tmux",
                           "addr2line", "dpkg-deb"}) {
    links += " && { p=$(command -v " + std::string(tool) + ") && ln -s \"$p\" " + Quoted(bin) +
             "/ || true; }";
  }
  ASSERT_EQ(Shell(links), 0);
  WriteFileBytes(bin + "/id", "#!/bin/sh\necho 1000\n");
  const std::string sudo = "#!/bin/sh\necho 'sudo: a password is required' >&2\nexit 1\n";
  ASSERT_EQ(Shell("chmod +x " + Quoted(bin + "/id")), 0);

  struct Case {
    std::string name;
    bool sudo;
  };
  for (const Case& c : std::vector<Case>{{"no sudo", false}, {"sudo wants a password", true}}) {
    SCOPED_TRACE(c.name);
    if (c.sudo) {
      WriteFileBytes(bin + "/sudo", sudo);
      ASSERT_EQ(Shell("chmod +x " + Quoted(bin + "/sudo")), 0);
    }
    std::string out;
    EXPECT_EQ(
        Shell("s=$(command -v setsid) && PATH=" + Quoted(bin) + " \"$s\" -w /usr/bin/env bash " +
                  Quoted(kSource + "/scripts/install-deps.sh") + " deb </dev/null",
              &out),
        1);
    EXPECT_EQ(out.find("Installing:"), std::string::npos) << out;
    EXPECT_EQ(out.find("password is required"), std::string::npos) << out;
    EXPECT_EQ(out.rfind("Missing packages: ", 0), 0u) << out;
    EXPECT_NE(out.find("  apt-get install -y --no-install-recommends "), std::string::npos) << out;
    EXPECT_NE(out.find(" zip"), std::string::npos) << out;
    EXPECT_NE(out.find("su -c '" + kSource + "/scripts/install-deps.sh deb'"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("sudo '" + kSource + "/scripts/install-deps.sh' deb") != std::string::npos,
              c.sudo)
        << out;
  }
}

}  // namespace
