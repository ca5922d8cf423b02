// make install and make deb: what lands where. The package is built from this build, its
// contents listed with dpkg-deb, and it is installed into a scratch root with dpkg --root;
// the installed door then answers --version.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

const std::string kBuild = std::string(TORVIK_BIN_DIR) + "/..";
const std::string kSource = TORVIK_SOURCE_DIR;

// Runs a shell command line; its standard output and error go to `out`. Returns the status.
int Shell(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Have(const std::string& program) {
  return Shell("command -v " + program + " >/dev/null") == 0;
}

const std::vector<std::string> kInstalled = {
    "bin/flagmgr",
    "bin/flagdoor",
    "libexec/torvik/doscmd",
    "libexec/torvik/pkzip",
    "share/doc/torvik/README.md",
};

TEST(Install, HonoursPrefixAndDestdir) {
  TempDir dir;
  std::string out;
  ASSERT_EQ(Shell("DESTDIR='" + dir.path() + "/stage' cmake --install '" + kBuild +
                      "' --prefix /opt/torvik",
                  &out),
            0)
      << out;
  for (const std::string& file : kInstalled) {
    EXPECT_TRUE(FileExists(dir.path() + "/stage/opt/torvik/" + file)) << file;
  }
  for (const char* page : {"flagmgr", "flagdoor", "doscmd", "pkzip"}) {
    EXPECT_TRUE(FileExists(dir.path() + "/stage/opt/torvik/share/man/man1/" + page + ".1")) << page;
  }
  // The stand-ins stay off the common PATH folders.
  EXPECT_FALSE(FileExists(dir.path() + "/stage/opt/torvik/bin/pkzip"));
  EXPECT_FALSE(FileExists(dir.path() + "/stage/opt/torvik/bin/doscmd"));
}

TEST(DebianPackage, ListsTheProgramsAndInstallsIntoAScratchRoot) {
  if (!Have("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing (apt-get install dpkg)";
  TempDir dir;
  const std::string deb = dir.path() + "/torvik.deb";
  std::string out;
  ASSERT_EQ(Shell("'" + kSource + "/scripts/make-deb.sh' '" + kBuild + "' '" + deb + "'", &out), 0)
      << out;

  std::string listing;
  ASSERT_EQ(Shell("dpkg-deb -c '" + deb + "'", &listing), 0) << listing;
  for (const std::string& file : kInstalled) {
    EXPECT_NE(listing.find(" ./usr/" + file + "\n"), std::string::npos) << file << "\n" << listing;
  }
  EXPECT_NE(listing.find("./usr/share/man/man1/flagdoor.1.gz"), std::string::npos);
  EXPECT_NE(listing.find("./usr/share/man/man1/flagmgr.1.gz"), std::string::npos);
  EXPECT_NE(listing.find("root/root"), std::string::npos);
  std::string fields;
  ASSERT_EQ(Shell("dpkg-deb -f '" + deb + "' Package Depends", &fields), 0);
  EXPECT_NE(fields.find("Package: torvik"), std::string::npos) << fields;
  EXPECT_NE(fields.find("zip"), std::string::npos) << fields;

  const std::string root = dir.path() + "/root";
  if (Have("dpkg")) {
    ASSERT_EQ(Shell("mkdir -p '" + root + "/var/lib/dpkg/info' '" + root +
                    "/var/lib/dpkg/updates' && touch '" + root + "/var/lib/dpkg/status'"),
              0);
    ASSERT_EQ(
        Shell("dpkg --root='" + root + "' --force-depends --force-not-root -i '" + deb + "'", &out),
        0)
        << out;
    EXPECT_EQ(
        Shell("dpkg --root='" + root + "' -s torvik | grep -q 'Status: install ok installed'"), 0);
  } else {
    ASSERT_EQ(Shell("dpkg-deb -x '" + deb + "' '" + root + "'", &out), 0) << out;
  }
  for (const std::string& file : kInstalled) {
    EXPECT_TRUE(FileExists(root + "/usr/" + file)) << file;
  }
  ASSERT_EQ(Shell("'" + root + "/usr/bin/flagdoor' --version", &out), 0);
  EXPECT_EQ(out.rfind("flagdoor (TORVIK) ", 0), 0u) << out;
}

}  // namespace
