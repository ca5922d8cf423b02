// The real flagdoor, run as a BBS node runs it (tests/door/door_program_fixture.h): the
// caller's port: one that cannot be opened, a name that is no device, the line settings left
// as they were, and a port that takes nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"

using namespace door_program_test;

namespace {

TEST_F(DoorProgramTest, PortThatCannotBeOpenedStillDelivers) {
  SetVariable(env, "TORVIK_COM1", dir.path() + "/no/such/port");
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(pty.Drain(), "");
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
}

TEST_F(DoorProgramTest, PortNameThatNamesNoDeviceBecomesAFile) {
  // An empty line 6 gives the port name "COM": an ordinary file in the working directory,
  // which every notice's ">" creates anew.
  WriteFileBytes("SFDOORS.DAT", SfDoors("John Doe", ""));
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});

  EXPECT_EQ(Run().status, 0);

  EXPECT_EQ(ReadFileBytes("COM"), ".\r\n");
  EXPECT_EQ(pty.Drain(), "");
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
}

TEST_F(DoorProgramTest, LeavesTheLineSettingsOfTheCallersPortAsItFoundThem) {
  // A modem line that reports hang-ups (CLOCAL clear) still does after the run.
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  pty.SetLocalLine(false);

  EXPECT_EQ(Run().status, 0);

  EXPECT_FALSE(pty.LocalLine());
  EXPECT_EQ(pty.Drain(), kOpening + kFound + kClosing);
}

TEST_F(DoorProgramTest, PortThatTakesNothingCostsTheNoticesAndNotTheRun) {
  // Nobody reads the caller's side and its buffer is full: each notice gives up after the
  // write timeout, and the file is still delivered. A watchdog starts reading the caller's
  // side after 30 seconds, so that a door that hangs still ends and the test fails.
  WriteFileBytes("A.TXT", "a");
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  pty.FillUntilFull();
  SetVariable(env, "TORVIK_WRITE_TIMEOUT", "0.2");
  std::mutex lock;
  std::condition_variable ended;
  std::atomic<bool> doorEnded{false};
  std::atomic<bool> watchdogRead{false};
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> held(lock);
    if (ended.wait_for(held, std::chrono::seconds(30), [&] { return doorEnded.load(); })) return;
    watchdogRead = true;
    held.unlock();
    while (!pty.Drain().empty() || !doorEnded) {
    }
  });

  const ProgramRun run = Run();
  {
    std::lock_guard<std::mutex> held(lock);
    doorEnded = true;
  }
  ended.notify_all();  // the watchdog, when it already reads, stops once the side is empty
  watchdog.join();

  EXPECT_FALSE(watchdogRead) << "the door waited for the caller's side to be read";
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PacketEntries(kPacket), std::vector<std::string>{"A.TXT"});
  EXPECT_EQ(ReadFlags(), std::vector<Flag>{});
  EXPECT_EQ(ReadFileBytes("torvik.LOG"), LogLine("A.TXT"));
}

}  // namespace
