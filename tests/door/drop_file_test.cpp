// The drop files as Linux boards write them, read in-process by the door's one reader: which
// file is taken, whose name, which line to the caller, and the packet it makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "door/configuration.h"
#include "door/door_state.h"
#include "platform/dos_path.h"
#include "shared/console/console.h"
#include "tests/door/door_fixture.h"
#include "tests/seams/console_seam.h"
#include "tests/support/program_exit.h"
#include "tests/support/temp_dir.h"

namespace {

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// DOOR32.SYS: comm type, handle, baud, software, user record, real name, handle, security,
// minutes, emulation, node.
std::string Door32(const std::string& commType, const std::string& handle,
                   const std::string& realName, const std::string& alias) {
  return CrLfLines(
      {commType, handle, "38400", "Some BBS 1.0", "42", realName, alias, "20", "60", "1", "3"});
}

// The 52 lines of DOOR.SYS: line 1 the port, 4 the node, 10 the real name, 26 the user record,
// 36 the alias.
std::string DoorSys(const std::string& port, const std::string& realName,
                    const std::string& alias) {
  std::vector<std::string> lines(52, "0");
  lines[0] = port;
  lines[3] = "7";
  lines[9] = realName;
  lines[25] = "315";
  lines[35] = alias;
  return CrLfLines(lines);
}

struct DropCase {
  const char* what;
  std::string fileName, contents;
  bool byRealName;
  std::string packetOption;  // no VELDRA.CFG when set
  std::string caller, port;
  CallerLine line;
  int socket;
  std::string packet;  // empty: nothing may be packed
};
void PrintTo(const DropCase& c, std::ostream* out) {
  *out << c.what;
}

class DropFileCases : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropFileCases, NamesTheCallerTheLineAndThePacket) {
  const DropCase& c = GetParam();
  TempDir dir;
  DoorRun run;
  std::filesystem::create_directory("node");
  WriteFileBytes("node/" + c.fileName, c.contents);
  if (c.packetOption.empty()) WriteFileBytes("node/VELDRA.CFG", VeldraCfg("PACK"));
  run.options.node = "node";
  run.options.packet = c.packetOption;
  run.options.callerByRealName = c.byRealName;
  ConsoleStartUpForTest();
  InstallThrowingExitHook();

  EXPECT_TRUE(ReadWhole(ReadConfiguration(run)));

  EXPECT_EQ(run.callerName.View(), c.caller);
  EXPECT_EQ(run.portName.View(), c.port);
  EXPECT_EQ(static_cast<int>(run.callerChannel), static_cast<int>(c.line));
  if (c.line == CallerLine::Socket) {
    EXPECT_EQ(run.callerSocket, c.socket);
  }
  EXPECT_EQ(run.callerChannel == CallerLine::Local, c.line == CallerLine::Local);
  EXPECT_EQ(run.packetNameWhole, !c.packet.empty());
  if (!c.packet.empty()) {
    EXPECT_EQ(run.packetPath.View(), "node/" + c.packet);
  }
  // Found case-blind, named as the door looked for it.
  EXPECT_TRUE(DosNamesEqual(run.dropFilePath.View(), "node/" + c.fileName))
      << run.dropFilePath.View();
}

const std::string kAccented =
    "J\xC3\xB8rn \x8E"
    "berg";  // bytes above 127 stay as they are
const std::string kAccentedUpper =
    "J\xC3\xB8RN \x8E"
    "BERG";

INSTANTIATE_TEST_SUITE_P(
    Door, DropFileCases,
    ::testing::Values(
        DropCase{"door32_socket_lower_case_name", "door32.sys",
                 Door32("2", "5", "John Doe", "jdoe"), false, "", "JDOE", "COM1",
                 CallerLine::Socket, 5, "PACK.QWK"},
        DropCase{"door32_real_name_high_bytes", "DOOR32.SYS", Door32("2", "7", kAccented, "jdoe"),
                 true, "", kAccentedUpper, "COM1", CallerLine::Socket, 7, "PACK.QWK"},
        DropCase{"door32_own_streams", "door32.sys", Door32("2", "-1", "John Doe", "jdoe"), false,
                 "", "JDOE", "COM1", CallerLine::StandardStreams, -1, "PACK.QWK"},
        DropCase{"door32_local", "door32.sys", Door32("0", "0", "Sysop", "sysop"), false, "",
                 "SYSOP", "COM1", CallerLine::Local, -1, "PACK.QWK"},
        DropCase{"door32_serial", "door32.sys", Door32("1", "3", "Ann", "ann"), false, "", "ANN",
                 "COM1", CallerLine::Port, -1, "PACK.QWK"},
        DropCase{"door32_packet_per_user", "door32.sys", Door32("2", "5", "John Doe", "jdoe"),
                 false, "QWK{user}", "JDOE", "COM1", CallerLine::Socket, 5, "QWK42.QWK"},
        DropCase{"door_sys_52_lines", "DOOR.SYS", DoorSys("COM2:", "Mary Major", "mary"), false,
                 "N{node}U{user}", "MARY", "COM2", CallerLine::Port, -1, "N7U315.QWK"},
        DropCase{"door_sys_real_name", "door.sys", DoorSys("COM2:", "Mary Major", "mary"), true, "",
                 "MARY MAJOR", "COM2", CallerLine::Port, -1, "PACK.QWK"},
        DropCase{"door_sys_no_alias_takes_the_real_name", "DOOR.SYS",
                 DoorSys("COM1:", "Mary Major", ""), false, "", "MARY MAJOR", "COM1",
                 CallerLine::Port, -1, "PACK.QWK"},
        DropCase{"door_sys_com0_own_streams", "DOOR.SYS", DoorSys("COM0:", "Mary", "mary"), false,
                 "", "MARY", "COM1", CallerLine::StandardStreams, -1, "PACK.QWK"},
        // An unknown placeholder names no packet, nor does an empty base.
        DropCase{"unknown_placeholder", "door32.sys", Door32("2", "5", "A", "a"), false, "Q{name}",
                 "A", "COM1", CallerLine::Socket, 5, ""},
        DropCase{"sfdoors_packet_option_empty_base", "SFDOORS.DAT", SfDoors("Bo", "1"), false,
                 "QWK/", "BO", "COM1", CallerLine::Port, -1, ""}));

// The DOOR.SYS whose node line holds a slash: {node} may not put it into a packet name.
TEST(DropFileChoice, APlaceholderValueThatCouldLeaveTheFolderNamesNoPacket) {
  TempDir dir;
  DoorRun run;
  std::string sys = DoorSys("COM1:", "A", "a");
  sys.replace(sys.find("\r\n7\r\n"), 5, "\r\n../x\r\n");
  WriteFileBytes("DOOR.SYS", sys);
  run.options.packet = "Q{node}";
  ConsoleStartUpForTest();
  InstallThrowingExitHook();
  EXPECT_TRUE(ReadWhole(ReadConfiguration(run)));
  EXPECT_FALSE(run.packetNameWhole);
}

// SFDOORS.DAT keeps its meaning where it is, and VELDRA.CFG wins over --packet.
TEST(DropFileChoice, SfDoorsAndVeldraWinWhereTheyAre) {
  TempDir dir;
  DoorRun run;
  WriteFileBytes("SFDOORS.DAT", SfDoors("Old Style", "2"));
  WriteFileBytes("door32.sys", Door32("2", "5", "New", "new"));
  WriteFileBytes("VELDRA.CFG", VeldraCfg("FROMCFG"));
  run.options.packet = "FROMOPTION";
  ConsoleStartUpForTest();
  InstallThrowingExitHook();
  EXPECT_TRUE(ReadWhole(ReadConfiguration(run)));
  EXPECT_EQ(run.callerName.View(), "OLD STYLE");
  EXPECT_EQ(run.portName.View(), "COM2");
  EXPECT_EQ(run.packetPath.View(), "FROMCFG.QWK");
}

// --drop may name a file of any name: a first line "COMn:" makes it DOOR.SYS, else DOOR32.SYS.
TEST(DropFileChoice, ADropFileOfAnotherNameIsTakenByItsFirstLine) {
  TempDir dir;
  DoorRun run;
  WriteFileBytes("VELDRA.CFG", VeldraCfg("PACK"));
  WriteFileBytes("node2.sys", DoorSys("COM2:", "Mary Major", "mary"));
  WriteFileBytes("door32_7.sys", Door32("2", "9", "John Doe", "jdoe"));
  ConsoleStartUpForTest();
  InstallThrowingExitHook();
  run.options.drop = "node2.sys";
  EXPECT_TRUE(ReadWhole(ReadConfiguration(run)));
  EXPECT_EQ(run.callerName.View(), "MARY");
  EXPECT_EQ(run.portName.View(), "COM2");
  run.options.drop = "door32_7.sys";
  EXPECT_TRUE(ReadWhole(ReadConfiguration(run)));
  EXPECT_EQ(run.callerName.View(), "JDOE");
  EXPECT_EQ(run.callerSocket, 9);
}

}  // namespace
