#include "door/run_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "shared/console/console.h"
#include "tests/door/door_fixture.h"
#include "tests/seams/console_seam.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace {

struct LookupCase {
  const char* what;
  std::vector<std::string> environment;
  std::string name;
  std::string value;
};
// Shown by its name in test listings, not as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.what;
}

class EnvironmentLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(EnvironmentLookup, FirstEntryBeginningWithTheUpperCasedName) {
  std::vector<std::string> store = GetParam().environment;
  std::vector<char*> entries;
  for (auto& entry : store) entries.push_back(entry.data());
  entries.push_back(nullptr);
  char** saved = environ;
  environ = entries.data();
  const std::string value(FindEnvironmentValue(GetParam().name));
  environ = saved;
  EXPECT_EQ(value, GetParam().value);
}

const std::string k31 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";

INSTANTIATE_TEST_SUITE_P(
    Door, EnvironmentLookup,
    ::testing::Values(
        // Entries are compared as they stand: only the capital name matches.
        LookupCase{"capitals_only",
                   {"comspec=/lower", "Comspec=/mixed", "COMSPEC=/upper"},
                   "comspec",
                   "/upper"},
        LookupCase{"first_wins", {"COMSPEC=/first", "COMSPEC=/second"}, "comspec", "/first"},
        LookupCase{"missing", {"COMSPECX=/x", "COMSPEC"}, "comspec", ""},
        LookupCase{"empty_value", {"COMSPEC=", "COMSPEC=/later"}, "comspec", ""},
        // Whole, however long: the door runs a path whole or not at all.
        LookupCase{
            "value_whole", {"COMSPEC=" + std::string(300, 'v')}, "comspec", std::string(300, 'v')},
        // The name is cut to 31 characters before "=" is appended.
        LookupCase{"name_cut", {k31 + "=found"}, k31 + "XYZ", "found"}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

// An interpreter that shows the arguments it was given, one bracket each, and ends with 3.
class RunCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleStartUpForTest();
    WriteFileBytes(script,
                   "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                   "printf '\\nsecond\\r\\nthird\\n'\nexit 3\n");
    chmod(script.c_str(), 0755);
  }
  static CountedString<255> Tail(const std::string& text) {
    CountedString<255> tail;
    tail.Assign(text);
    return tail;
  }
  TempDir dir;
  std::string script = dir.path() + "/showargs";
};

TEST_F(RunCommandTest, PassesTheTailAsOneArgumentAndShowsTheOutputOnTheScreen) {
  ScopedVariable comspec("COMSPEC", script.c_str());
  const ProcessResult result = RunCommand(Tail("/c echo .> COM1"));
  EXPECT_TRUE(result.started);
  EXPECT_EQ(result.status, 3);
  const std::vector<std::string> rows = ScreenRows();
  EXPECT_EQ(rows[0], "[/c echo .> COM1]");
  // A lone LF ends the line on the local screen just as CR LF does.
  EXPECT_EQ(rows[1], "second");
  EXPECT_EQ(rows[2], "third");
  EXPECT_EQ(Console.cursorRow, 4);
  EXPECT_EQ(Console.cursorColumn, 1);
}

// A path of `length` characters under the test's folder, in folders of up to 100 characters,
// holding a copy of the interpreter that shows its arguments.
std::string InterpreterAtLength(const std::string& base, const std::string& script, size_t length) {
  std::string path = base;
  while (length - path.size() > 101) {
    path += "/" + std::string(100, 'd');
    mkdir(path.c_str(), 0755);
  }
  path += "/" + std::string(length - path.size() - 1, 'x');
  WriteFileBytes(path, ReadFileBytes(script));
  chmod(path.c_str(), 0755);
  return path;
}

TEST_F(RunCommandTest, CutsTheTailAt126AndUsesTheWholePath) {
  const std::string path = InterpreterAtLength(dir.path(), script, 200);
  ScopedVariable comspec("COMSPEC", path.c_str());

  const std::string tail = "/c " + std::string(200, 't');
  const ProcessResult result = RunCommand(Tail(tail));
  EXPECT_TRUE(result.started);
  EXPECT_EQ(ScreenRows()[0].substr(0, 80), ("[" + tail.substr(0, 126) + "]").substr(0, 80));
  EXPECT_EQ(ScreenRows()[1], tail.substr(79, 126 - 79) + "]");
}

// Cut to 255 characters this COMSPEC names a program, but not the one meant: nothing starts.
TEST_F(RunCommandTest, APathLongerThanTheLimitStartsNothing) {
  const std::string cut = InterpreterAtLength(dir.path(), script, kInterpreterPathLimit);
  const std::string named = cut + "-not-in-the-name";
  ScopedVariable comspec("COMSPEC", named.c_str());
  EXPECT_FALSE(RunCommand(Tail("/c echo x")).started);
  EXPECT_EQ(ScreenRows()[0], "");
}

TEST_F(RunCommandTest, NoInterpreterMeansNotStarted) {
  for (const char* value : {"", "/no/such/interpreter"}) {
    ScopedVariable comspec("COMSPEC", value);
    const ProcessResult result = RunCommand(Tail("/c echo x"));
    EXPECT_FALSE(result.started) << value;
  }
  EXPECT_EQ(ScreenRows()[0], "");
}

}  // namespace
