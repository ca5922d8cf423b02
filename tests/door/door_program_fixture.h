// What the tests of the real flagdoor share: the notices the caller's side receives, the log
// line of a delivery, and a fixture that runs the door as a BBS node runs it: doscmd as
// COMSPEC, pkzip on PATH, a pty as the caller's COM1, no local console.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/support/temp_dir.h"

namespace door_program_test {

inline const std::string kOpening = ".\r\n*** TORVIK Checking for File Flags. . . \r\n";
inline const std::string kFound = "*** File Flag Found! \r\n";
inline const std::string kClosing = "*** TORVIK Done! \r\n.\r\n";
inline const std::string kPacket = "JOHNBBS.QWK";

inline std::string LogLine(const std::string& file) {
  return "12-21-125 11:27:4  " + file + " sent to JOHN DOE\r\n";
}

class DoorProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes("VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", "1"));
  }
  ProgramRun Run() { return RunFlagdoor(env); }

  TempDir dir;
  Pty pty;
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
};

}  // namespace door_program_test
