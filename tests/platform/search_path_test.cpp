#include "platform/search_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

const char* const kUnchanged = "unchanged";

// The host path found, or kUnchanged when the search left its result alone.
std::string Find(std::string_view name, std::string_view searchPath, bool caseBlind) {
  char found[kHostPathMax];
  std::strcpy(found, kUnchanged);
  const bool ok = FindOnSearchPath(name, searchPath, caseBlind, found);
  EXPECT_EQ(ok, std::string(found) != kUnchanged) << name << " on " << searchPath;
  return found;
}

void MakeProgram(const std::string& path, mode_t mode = 0755) {
  WriteFileBytes(path, "#!/bin/sh\n");
  chmod(path.c_str(), mode);
}

// first/ holds case-blind matches of "prog" only, second/ the exact name.
class SearchPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mkdir("empty", 0755);
    mkdir("first", 0755);
    mkdir("second", 0755);
    mkdir("first/PRoG", 0755);        // smallest of all, but a directory
    MakeProgram("first/PROG", 0644);  // smaller than the programs, but not executable
    MakeProgram("first/Prog");        // the smallest program
    MakeProgram("first/pROG");
    MakeProgram("first/NOTE", 0644);
    MakeProgram("second/prog");
    MakeProgram("prog");  // in the working directory
  }
  TempDir dir_;
};

TEST_F(SearchPathTest, TheSmallestExecutableMatchOfTheFirstDirectoryHoldingOneWins) {
  const struct {
    const char* name;
    const char* searchPath;
    bool caseBlind;
    const char* found;
  } cases[] = {
      {"prog", "first:second", true, "first/Prog"},  // an earlier directory beats an exact name
      {"PROG", "first:second", true, "first/Prog"},  // exact, but not executable
      {"pROG", "first:second", true, "first/pROG"},  // exact beats the smaller match
      {"prog", "::empty::first", true, "first/Prog"},
      {"prog", "first:second", false, "second/prog"},
      {"Prog", "second", false, kUnchanged},
      {"PRoG", "first", true, "first/Prog"},  // the exact name is a directory
      {"note", "first", true, kUnchanged},    // the one match is no program
      {"prog", "", true, kUnchanged},         // the working directory only when named
      {"prog", ":", true, kUnchanged},
      {"prog", ".", false, "./prog"},
      {"prog", "missing:second", true, "second/prog"},
      {"", "first", true, kUnchanged},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.name, c.searchPath, c.caseBlind), c.found)
        << c.name << " on " << c.searchPath << (c.caseBlind ? " case-blind" : " exactly");
  }
}

TEST_F(SearchPathTest, ANameTooLongForAPathIsNotFound) {
  const std::string longDirectory(4100, 'd');
  EXPECT_EQ(Find("prog", longDirectory + ":second", true), "second/prog");
  EXPECT_EQ(Find(std::string(300, 'p'), "first:second", true), kUnchanged);
}

}  // namespace
