/*
 * Checks how a DOS name becomes a host path: either slash separates, components match case-blind,
 * drive letters and COM ports go through TORVIK_ variables, and device names win over files.
 * TempDir makes its folder the current directory, so relative names in the tests land there.
 * Settings that matter to a test are held by ScopedEnv, which restores them when its scope ends.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos_file.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the code on the way and returns the host path; callers that expect a failure ignore the
// returned text.
std::string Resolve(std::string_view name, DosError expected = DosError::Ok) {
  ResolvedName out;
  EXPECT_EQ(ResolveDosName(name, out), expected) << name;
  return out.host;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Keeps the name as a pointer, so it must outlive this object, as a literal does. The old value
  // is copied before setenv, which may invalidate what getenv returned.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // An unset variable differs from one set to an empty value, so had_ decides between removing
    // it and writing old_ back.
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

TEST(DosPath, UpperCasedNameFindsLowerCaseFileThroughDirectories) {
  TempDir dir;
  mkdir("files", 0777);
  mkdir("files/Sub", 0777);
  WriteFileBytes("files/report.txt", "r");
  WriteFileBytes("files/Sub/deep.dat", "d");
  EXPECT_EQ(Resolve("FILES\\REPORT.TXT"), "files/report.txt");
  EXPECT_EQ(Resolve("files/REPORT.txt"), "files/report.txt");
  EXPECT_EQ(Resolve("FILES\\SUB\\DEEP.DAT"), "files/Sub/deep.dat");
  // A doubled separator counts as one.
  EXPECT_EQ(Resolve("files\\\\report.txt"), "files/report.txt");
}

TEST(DosPath, ExactMatchWinsThenByteWiseSmallestName) {
  TempDir dir;
  // Three names that differ only in case are three files only on a case-sensitive file system,
  // which this test needs.
  WriteFileBytes("Report.TXT", "1");
  WriteFileBytes("report.txt", "2");
  WriteFileBytes("REPORT.txt", "3");
  EXPECT_EQ(Resolve("report.txt"), "report.txt");  // exact
  EXPECT_EQ(Resolve("REPORT.txt"), "REPORT.txt");  // exact
  // No exact match: "REPORT.txt" < "Report.TXT" < "report.txt" byte-wise.
  EXPECT_EQ(Resolve("RePoRt.TxT"), "REPORT.txt");
  // This is not an exact match, since the file's extension is in lower case; REPORT.txt wins by
  // order, because 'E' (0x45) sorts before 'e' (0x65).
  EXPECT_EQ(Resolve("REPORT.TXT"), "REPORT.txt");
}

TEST(DosPath, MissingLastComponentKeepsItsCaseAndMissingDirectoryFails) {
  TempDir dir;
  mkdir("data", 0777);
  WriteFileBytes("plain", "x");
  // The directory takes its case from the disk, while the missing file keeps the case given, so
  // that it can be created under that name.
  EXPECT_EQ(Resolve("DATA\\torvik.LOG"), "data/torvik.LOG");
  EXPECT_EQ(Resolve("TORVIK.LST"), "TORVIK.LST");
  Resolve("NOWHERE\\TORVIK.LST", DosError::PathNotFound);
  Resolve("PLAIN\\TORVIK.LST", DosError::PathNotFound);  // a file is no directory
  Resolve("", DosError::FileNotFound);
}

TEST(DosPath, LeadingBackslashIsTheRoot) {
  TempDir dir;
  WriteFileBytes("Root.Txt", "x");
  const std::string upper = dir.path() + "/ROOT.TXT";
  std::string dosName = upper;
  // Turns the whole absolute path into DOS form, so the leading slash becomes the backslash under
  // test.
  for (char& c : dosName) c = c == '/' ? '\\' : c;
  EXPECT_EQ(Resolve(dosName), dir.path() + "/Root.Txt");
  EXPECT_EQ(Resolve("\\"), "/");
}

TEST(DosPath, DriveMapsToTheFolderOfItsVariable) {
  TempDir dir;
  mkdir("drive", 0777);
  WriteFileBytes("drive/Packet.Qwk", "x");
  {
    // The inner block ends this setting before the variable is removed below. The temporary string
    // may die at once, because setenv copies the value.
    ScopedEnv drive("TORVIK_DRIVE_Q", (dir.path() + "/drive").c_str());
    EXPECT_EQ(Resolve("q:\\PACKET.QWK"), dir.path() + "/drive/Packet.Qwk");
    // Without a backslash after the colon the name still starts at the drive's folder.
    EXPECT_EQ(Resolve("Q:PACKET.QWK"), dir.path() + "/drive/Packet.Qwk");
    EXPECT_EQ(Resolve("Q:\\NEW.QWK"), dir.path() + "/drive/NEW.QWK");
  }
  // Removes a value the caller's environment may hold, which would otherwise let the drive
  // resolve.
  ScopedEnv unset("TORVIK_DRIVE_Q", nullptr);
  Resolve("Q:\\PACKET.QWK", DosError::PathNotFound);
  DosFile file;
  EXPECT_EQ(DosOpen(file, "Q:\\PACKET.QWK", DosAccess::Read), DosError::PathNotFound);
  EXPECT_EQ(DosCreate(file, "Q:NEW.QWK"), DosError::PathNotFound);
}

TEST(DosPath, DeviceNamesInAnyDirectoryWithAnyExtension) {
  ScopedEnv com1("TORVIK_COM1", "/tmp/port-one");
  // Unset, COM2 falls back to /dev/ttyS1: DOS numbers ports from 1, Linux from 0.
  ScopedEnv com2("TORVIK_COM2", nullptr);
  struct Case {
    const char* dosName;
    const char* host;  // nullptr: an ordinary file
  };
  // Only the last component counts, without its extension or trailing colon, and it must match
  // whole: "COM1:" is a port, while COM12 and XCOM1 are files.
  const Case cases[] = {
      {"COM1", "/tmp/port-one"},
      {"com1.txt", "/tmp/port-one"},
      {"COM1:", "/tmp/port-one"},
      {"sub\\com2", "/dev/ttyS1"},
      {"C:\\X\\Com4.Log", "/dev/ttyS3"},
      {"NUL", "/dev/null"},
      {"nul.dat", "/dev/null"},
      {"COM", nullptr},
      {"COM5", nullptr},
      {"COM0", nullptr},
      {"COM12", nullptr},
      {"XCOM1", nullptr},
      {"NULL", nullptr},
  };
  for (const Case& c : cases) {
    char host[64] = {};
    EXPECT_EQ(DosDeviceHost(c.dosName, host, sizeof host), c.host != nullptr) << c.dosName;
    if (c.host) {
      EXPECT_STREQ(host, c.host) << c.dosName;
    }
  }
  TempDir dir;
  EXPECT_EQ(Resolve("COM5"), "COM5");
  ResolvedName out;
  ASSERT_EQ(ResolveDosName("sub\\com1.txt", out), DosError::Ok);  // no "sub" needed
  EXPECT_EQ(out.kind, DosNameKind::Device);
  EXPECT_STREQ(out.host, "/tmp/port-one");
}

}  // namespace
