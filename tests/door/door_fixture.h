// What the door's tests share: the BBS files as fixtures (the flag list's records come from
// tests/support/flag_list_file.h), a pty standing in for the caller's COM port, running the
// real flagdoor, and running the door in-process against the console model.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "door/configuration.h"
#include "tests/seams/console_seam.h"
#include "tests/support/flag_list_file.h"
#include "tests/support/program_exit.h"

// VELDRA.CFG whose line 5 is `packetBase`; SFDOORS.DAT with the caller's name on line 2 and
// the port number on line 6. CR LF line ends.
std::string VeldraCfg(const std::string& packetBase);
std::string SfDoors(const std::string& caller, const std::string& port);

// Everything readable from `fd` until it has been quiet for 50 ms.
std::string DrainDescriptor(int fd);
// Every file under the working directory with its bytes (a symbolic link with where it
// points): what a run must leave as it was.
std::map<std::string, std::string> DirectorySnapshot();

// A pty whose slave stands in for a COM port. The slave is kept open here too, so what the door
// wrote stays readable from the master after every writer has closed it.
class Pty {
 public:
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  const std::string& SlavePath() const { return slavePath_; }
  // Everything written to the slave so far.
  std::string Drain();
  // The CLOCAL setting of the line, as a modem line's "ignore hang-ups" would be set.
  bool LocalLine() const;
  void SetLocalLine(bool local);
  // Writes into the slave until the line takes no more: a caller who stopped reading.
  void FillUntilFull();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

// The environment of a door run on a BBS node: COMSPEC = doscmd, pkzip's folder first on PATH,
// no console, the clock fixed at 21 December 2025 11:27:45, COM1 = `com1`.
std::vector<std::string> DoorEnvironment(const std::string& com1);
// SetVariable replaces or adds NAME=value (an empty value stays, as NAME=); RemoveVariable drops
// every entry of NAME.
void SetVariable(std::vector<std::string>& env, const std::string& name, const std::string& value);
void RemoveVariable(std::vector<std::string>& env, const std::string& name);

struct ProgramRun {
  int status = -1;
  std::string output;  // standard output (with standard error, but for the RunFlagdoor pair)
  std::string errors;  // RunFlagdoor and RunShippedFlagdoor: standard error apart
};
ProgramRun RunBinary(const std::string& path, const std::vector<std::string>& args,
                     const std::vector<std::string>& env);
// The test build of flagdoor or flagmgr: the program with the environment seams of tests/seams
// (TORVIK_CLOCK, TORVIK_KILL_AT_FILE_OP), which the shipped programs in TORVIK_BIN_DIR lack.
std::string WithSeams(const std::string& program);
// The door's test build, so that the clock of DoorEnvironment holds; standard error is caught
// apart from standard output.
ProgramRun RunFlagdoor(const std::vector<std::string>& env);
// The same for the door as shipped, without the seams.
ProgramRun RunShippedFlagdoor(const std::vector<std::string>& env);
// A program run in the background, its standard output on `out` (/dev/null for -1) and its
// standard error on /dev/null; -1 when it did not start. StartFlagdoor starts the door so.
pid_t StartBinary(const std::string& path, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, int out = -1);
pid_t StartFlagdoor(const std::vector<std::string>& env);
// Its exit status (128 + the signal for a program that a signal ended); -1 when it had not
// ended within `seconds`, after which it is killed.
int WaitForProgram(pid_t pid, double seconds = 30);
// Waits for `condition` to hold, looking every few milliseconds, at most `seconds`.
bool WaitUntil(const std::function<bool()>& condition, double seconds = 10);
// The names in a ZIP archive, in archive order, as `unzip -l` lists them; none when missing.
std::vector<std::string> PacketEntries(const std::string& packet);

// ConsoleStartUpForTest, then the run sequence until it ends.
ProgramEnded RunDoorInProcess();
// True when ReadConfiguration read everything: no halt and no failure.
inline bool ReadWhole(const ConfigurationRead& read) {
  return !read.halted && !read.io.Failed();
}
// The console model's rows as text, blanks at the right trimmed; row 1 first.
std::vector<std::string> ScreenRows();
// The rows from the one below the banner (row 8) to the last non-blank one.
std::vector<std::string> DoorOutputRows();

// Sets variables of this process for one test and puts them back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value);  // nullptr removes it
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};
