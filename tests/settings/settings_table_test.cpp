// The one table of settings against what the programs read and what their man pages say: every
// TORVIK_ variable named in a string of the programs' sources has a row, and each program's man
// page lists in its ENVIRONMENT exactly the variables the table says that program reads.
#include "shared/settings/settings_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// A family's members under the table's one name: TORVIK_COM1 (or the TORVIK_COM of a name
// built at run time) is TORVIK_COMn, TORVIK_DRIVE_C is TORVIK_DRIVE_X.
std::string FamilyName(const std::string& name) {
  static const std::regex kCom("TORVIK_COM[1-4n]?");
  static const std::regex kDrive("TORVIK_DRIVE_[A-Z]?");
  if (std::regex_match(name, kCom)) return "TORVIK_COMn";
  if (std::regex_match(name, kDrive)) return "TORVIK_DRIVE_X";
  return name;
}

std::set<std::string> VariablesIn(const std::string& text) {
  static const std::regex kVariable("TORVIK_[A-Z0-9_]*[A-Za-z0-9]?");
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), kVariable), end; it != end; ++it) {
    names.insert(FamilyName(it->str()));
  }
  return names;
}

std::set<std::string> TableVariables(uint8_t readers) {
  std::set<std::string> names;
  for (const Setting& setting : Settings()) {
    if ((setting.readers & readers) != 0) names.insert(setting.variable);
  }
  return names;
}

TEST(SettingsTable, EveryVariableTheSourcesNameHasARow) {
  static const std::regex kLiteral(R"("(?:[^"\\]|\\.)*")");
  const std::set<std::string> table = TableVariables(kReadByDoor | kReadByManager);
  for (const char* folder : {"platform", "shared", "door", "manager"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::string(TORVIK_SOURCE_DIR) + "/" + folder)) {
      const std::string path = entry.path().string();
      if (!entry.is_regular_file() || (!path.ends_with(".cpp") && !path.ends_with(".h"))) continue;
      const std::string source = ReadFileBytes(path);
      for (std::sregex_iterator it(source.begin(), source.end(), kLiteral), end; it != end; ++it) {
        for (const std::string& name : VariablesIn(it->str())) {
          EXPECT_TRUE(table.contains(name)) << path << " names " << name;
        }
      }
    }
  }
}

TEST(SettingsTable, EachManPageListsWhatItsProgramReads) {
  for (const auto& [page, readers] :
       {std::pair{"flagmgr.1", kReadByManager}, std::pair{"flagdoor.1", kReadByDoor}}) {
    SCOPED_TRACE(page);
    const std::string man = ReadFileBytes(std::string(TORVIK_SOURCE_DIR) + "/man/" + page);
    const size_t start = man.find("\n.SH ENVIRONMENT\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = man.find("\n.SH ", start + 1);
    EXPECT_EQ(VariablesIn(man.substr(start, end - start)), TableVariables(readers));
  }
}

// A value a reader does not take has words for both programs; a row with no test has none.
TEST(SettingsTable, EveryTestedSettingHasItsWords) {
  for (const Setting& setting : Settings()) {
    SCOPED_TRACE(setting.variable);
    const bool tested = setting.taken != nullptr;
    EXPECT_EQ(setting.notTaken != nullptr, tested);
    EXPECT_EQ(setting.instead != nullptr, tested);
  }
}

}  // namespace
