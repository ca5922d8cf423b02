#include "door/configuration.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "door/door_state.h"
#include "shared/console/console.h"
#include "tests/door/door_fixture.h"
#include "tests/seams/console_seam.h"
#include "tests/support/temp_dir.h"

namespace {

struct ConfigurationCase {
  const char* what;
  std::string veldra, sfdoors;
  std::string packet, caller, port;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const ConfigurationCase& c, std::ostream* out) {
  *out << c.what;
}

class ReadConfigurationCases : public ::testing::TestWithParam<ConfigurationCase> {};

TEST_P(ReadConfigurationCases, SetsTheThreeValues) {
  const ConfigurationCase& c = GetParam();
  TempDir dir;
  DoorRun run;
  WriteFileBytes("VELDRA.CFG", c.veldra);
  WriteFileBytes("SFDOORS.DAT", c.sfdoors);
  ConsoleStartUpForTest();
  InstallThrowingExitHook();

  EXPECT_TRUE(ReadWhole(ReadConfiguration(run)));

  EXPECT_EQ(run.packetName.View(), c.packet);
  EXPECT_EQ(run.callerName.View(), c.caller);
  EXPECT_EQ(run.portName.View(), c.port);
  EXPECT_EQ(Console.bells, 0u);  // no message on the way
}

const std::string k36(36, 'P');
const std::string k38(38, 'P');
const std::string k45 = std::string(40, 'P') + "ABCDE";
const std::string kLong = "a long caller name, forty-five characters long";
std::string UpperFirst40(const std::string& text) {
  std::string upper = text.substr(0, 40);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return upper;
}

INSTANTIATE_TEST_SUITE_P(
    Door, ReadConfigurationCases,
    ::testing::Values(
        ConfigurationCase{"plain", VeldraCfg("C:\\QWK\\BBS"), SfDoors("John Doe", "2"),
                          "C:\\QWK\\BBS.QWK", "JOHN DOE", "COM2"},
        ConfigurationCase{"line5_36", VeldraCfg(k36), SfDoors("x", "1"), k36 + ".QWK", "X", "COM1"},
        ConfigurationCase{"line5_38", VeldraCfg(k38), SfDoors("x", "1"), k38 + ".Q", "X", "COM1"},
        ConfigurationCase{"line5_45", VeldraCfg(k45), SfDoors("x", "1"), std::string(40, 'P'), "X",
                          "COM1"},
        ConfigurationCase{"port_10", VeldraCfg("P"), SfDoors("x", "10"), "P.QWK", "X", "COM1"},
        ConfigurationCase{"port_empty", VeldraCfg("P"), SfDoors("x", ""), "P.QWK", "X", "COM"},
        // Only a to z change case; digits, blanks, punctuation and bytes above 127 stay.
        ConfigurationCase{"caller_case", VeldraCfg("P"), SfDoors(" mIxed 9\x82z-", "3"), "P.QWK",
                          " MIXED 9\x82Z-", "COM3"},
        ConfigurationCase{"caller_45", VeldraCfg("P"), SfDoors(kLong, "4"), "P.QWK",
                          UpperFirst40(kLong), "COM4"},
        // Short files: what lies past the end reads as empty.
        ConfigurationCase{"short_files", "1\r\n2\r\n3\r\n", "1\r\nbob", ".QWK", "BOB", "COM"},
        // (A SFDOORS.DAT that names no caller halts the door: tests/door/board_drop_test.cpp.)
        ConfigurationCase{"empty_veldra", "", "1\r\nbob", ".QWK", "BOB", "COM"},
        // A lone LF is a character of the line: the file is one long first line.
        ConfigurationCase{"lf_only_veldra", "1\n2\n3\n4\nPACKET\n", "1\r\nbob\r\n3\r\n4\r\n5\r\n2",
                          ".QWK", "BOB", "COM2"},
        // Ctrl-Z ends the text; later lines read as empty.
        ConfigurationCase{"ctrl_z", "1\r\n2\r\n3\x1a\r\n4\r\nPACKET\r\n",
                          "1\r\nbob\r\n3\r\n\x1a\r\n5\r\n2\r\n", ".QWK", "BOB", "COM"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

struct MissingCase {
  const char* what;
  bool veldra, sfdoors;
  const char* message;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const MissingCase& c, std::ostream* out) {
  *out << c.what;
}

class ReadConfigurationMissing : public ::testing::TestWithParam<MissingCase> {};

TEST_P(ReadConfigurationMissing, HaltsWithItsMessageAndABell) {
  const MissingCase& c = GetParam();
  TempDir dir;
  DoorRun run;
  if (c.veldra) WriteFileBytes("VELDRA.CFG", VeldraCfg("PACKET"));
  if (c.sfdoors) WriteFileBytes("SFDOORS.DAT", SfDoors("bob", "1"));
  ConsoleStartUpForTest();
  InstallThrowingExitHook();

  // A halt, not a run-time error: the run ends with status 0.
  const ConfigurationRead read = ReadConfiguration(run);
  EXPECT_TRUE(read.halted) << "the door went on";
  EXPECT_FALSE(read.io.Failed());
  const std::vector<std::string> rows = ScreenRows();
  EXPECT_EQ(rows[0], c.message);
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(Console.bells, 1u);
  EXPECT_EQ(Console.cursorColumn, 1);
  EXPECT_EQ(Console.cursorRow, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Door, ReadConfigurationMissing,
    ::testing::Values(
        // SFDOORS.DAT is not looked at when VELDRA.CFG is missing.
        MissingCase{"veldra", false, true, "VELDRA.CFG not found, TORVIK Halting!!!"},
        MissingCase{"both", false, false, "VELDRA.CFG not found, TORVIK Halting!!!"},
        MissingCase{"sfdoors", true, false, "SFDOORS.DAT not found, TORVIK Halting!!!"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
