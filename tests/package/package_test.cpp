// cmake --install and the Debian packages: what lands where. The packages are built from this
// build, their contents listed with dpkg-deb, checked with lintian when it is there, and
// installed into a scratch root with dpkg --root, where the files are checked against the
// package's md5sums and the installed door answers --version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/package/package_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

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

// What the package holds of an install: the same, with the README compressed, as Debian
// keeps its documents.
std::vector<std::string> Packaged() {
  std::vector<std::string> files = kInstalled;
  for (std::string& file : files) {
    if (file.ends_with("README.md")) file += ".gz";
  }
  return files;
}

// The second line make-deb.sh prints: the debug symbols' package.
std::string DebugPackage(const std::string& printed) {
  const size_t first = printed.find('\n');
  const size_t second = printed.find('\n', first + 1);
  return printed.substr(first + 1, second - first - 1);
}

// dpkg as its users run it: as root, whose PATH holds the sbin folders where dpkg finds
// ldconfig and start-stop-daemon. An ordinary user's PATH holds none of them.
std::string Dpkg(const std::string& arguments) {
  return "PATH=/usr/local/sbin:/usr/sbin:/sbin:$PATH dpkg " + arguments;
}

TEST(DebianPackage, ListsTheProgramsAndInstallsIntoAScratchRoot) {
  if (!Have("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing (apt-get install dpkg)";
  TempDir dir;
  const std::string deb = dir.path() + "/torvik.deb";
  std::string out;
  ASSERT_EQ(Shell("'" + kSource + "/scripts/make-deb.sh' '" + kBuild + "' '" + deb + "'", &out), 0)
      << out;
  const std::string dbgsym = DebugPackage(out);
  ASSERT_TRUE(FileExists(dbgsym)) << out;

  std::string listing;
  ASSERT_EQ(Shell("dpkg-deb -c '" + deb + "'", &listing), 0) << listing;
  for (const std::string& file : Packaged()) {
    EXPECT_NE(listing.find(" ./usr/" + file + "\n"), std::string::npos) << file << "\n" << listing;
  }
  for (const char* file :
       {"./usr/share/man/man1/flagdoor.1.gz", "./usr/share/man/man1/flagmgr.1.gz",
        "./usr/share/doc/torvik/copyright", "./usr/share/doc/torvik/changelog.gz",
        "./usr/share/lintian/overrides/torvik"}) {
    EXPECT_NE(listing.find(file), std::string::npos) << file;
  }
  EXPECT_NE(listing.find("root/root"), std::string::npos);
  // Documents over 4 kB are kept compressed: none is left plain.
  std::string plain;
  ASSERT_EQ(
      Shell("dpkg-deb -c '" + deb +
                "' | awk '$1 ~ /^-/ && index($6, \"./usr/share/doc/\") == 1 && $6 !~ /[.]gz$/ &&"
                " $3 > 4096 { print $6 }'",
            &plain),
      0);
  EXPECT_EQ(plain, "");
  std::string fields;
  ASSERT_EQ(Shell("dpkg-deb -f '" + deb + "' Package Depends Maintainer Built-Using", &fields), 0);
  EXPECT_NE(fields.find("Package: torvik"), std::string::npos) << fields;
  EXPECT_NE(fields.find("zip"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("localhost"), std::string::npos) << fields;
#if TORVIK_STATIC_PROGRAMS
  // The static C and C++ runtimes inside, by source package and the version built against.
  std::string glibc;
  Shell("dpkg-query -W -f '${source:Version}' libc6-dev", &glibc);
  EXPECT_NE(fields.find("Built-Using: gcc-"), std::string::npos) << fields;
  EXPECT_NE(fields.find("glibc (= " + glibc + ")"), std::string::npos) << fields;
#endif

  // Any tag, down to a note, that packaging/lintian-overrides does not give a reason for.
  if (Have("lintian")) {
    EXPECT_EQ(
        Shell("lintian --info --fail-on error,warning,info '" + deb + "' '" + dbgsym + "'", &out),
        0)
        << out;
  }

  const std::string root = dir.path() + "/root";
  if (Have("dpkg")) {
    ASSERT_EQ(Shell("mkdir -p '" + root + "/var/lib/dpkg/info' '" + root +
                    "/var/lib/dpkg/updates' && touch '" + root + "/var/lib/dpkg/status'"),
              0);
    ASSERT_EQ(Shell(Dpkg("--root='" + root + "' --force-depends --force-not-root -i '" + deb +
                         "' '" + dbgsym + "'"),
                    &out),
              0)
        << out;
    EXPECT_EQ(
        Shell("dpkg --root='" + root + "' -s torvik | grep -q 'Status: install ok installed'"), 0);
    // Every file as its md5sum says: dpkg -V prints nothing.
    EXPECT_EQ(Shell("dpkg --root='" + root + "' -V torvik torvik-dbgsym", &out), 0) << out;
    EXPECT_EQ(out, "");
  } else {
    ASSERT_EQ(Shell("dpkg-deb -x '" + deb + "' '" + root + "' && dpkg-deb -x '" + dbgsym + "' '" +
                        root + "'",
                    &out),
              0)
        << out;
  }
  for (const std::string& file : Packaged()) {
    EXPECT_TRUE(FileExists(root + "/usr/" + file)) << file;
  }
  ASSERT_EQ(Shell("'" + root + "/usr/bin/flagdoor' --version", &out), 0);
  EXPECT_EQ(out.rfind("flagdoor (TORVIK) ", 0), 0u) << out;
}

// The programs are shipped without their symbols; the debug file their build id names holds
// them, and addr2line finds a line through it.
TEST(DebianPackage, ProgramsAreStrippedAndTheirDebugFilesNameTheLines) {
  if (!Have("dpkg-deb") || !Have("readelf") || !Have("addr2line") || !Have("nm")) {
    GTEST_SKIP() << "dpkg-deb or binutils is missing (apt-get install dpkg binutils)";
  }
  TempDir dir;
  const std::string deb = dir.path() + "/torvik.deb";
  std::string out;
  ASSERT_EQ(Shell("'" + kSource + "/scripts/make-deb.sh' '" + kBuild + "' '" + deb + "'", &out), 0)
      << out;
  const std::string root = dir.path() + "/root";
  ASSERT_EQ(Shell("dpkg-deb -x '" + deb + "' '" + root + "' && dpkg-deb -x '" + DebugPackage(out) +
                      "' '" + root + "'",
                  &out),
            0)
      << out;
  for (const std::string& file : kInstalled) {
    if (file.find("README") != std::string::npos) continue;
    SCOPED_TRACE(file);
    const std::string program = root + "/usr/" + file;
    std::string sections;
    ASSERT_EQ(Shell("readelf -S '" + program + "'", &sections), 0);
    EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
    EXPECT_EQ(sections.find(".symtab"), std::string::npos);
    EXPECT_NE(sections.find(".gnu_debuglink"), std::string::npos);

    std::string id;
    ASSERT_EQ(Shell("readelf -n '" + program + "' | sed -n 's/^ *Build ID: //p'", &id), 0);
    ASSERT_GT(id.size(), 3u);
    id.pop_back();  // the line end
    const std::string debug =
        root + "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
    ASSERT_TRUE(FileExists(debug)) << debug;
    std::string line;
    ASSERT_EQ(Shell("addr2line -e '" + debug + "' 0x$(nm '" + debug +
                        "' | awk '$3 == \"main\" { print $1 }')",
                    &line),
              0);
    EXPECT_NE(line.find("main.cpp:"), std::string::npos) << line;
  }
}

}  // namespace
