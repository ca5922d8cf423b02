// The real flagdoor and flagmgr pointed at a board folder from another working directory
// (--board, TORVIK_BOARD), and the wrong folder told: a board without a list, a folder that
// cannot be entered, a command word that starts a new list; and flagmgr's refusals. Each run goes
// through a system log of the test's own when a mount namespace can be had, and the log must then
// hold the lines of standard error (the refusals, not the mistyped command lines).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/door/door_fixture.h"
#include "tests/door/door_program_fixture.h"
#include "tests/support/private_system_log.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

using namespace door_program_test;
namespace fs = std::filesystem;

namespace {

// The test's folder holds board/ (TORVIK.LST, A.TXT), node/ (the drop files) and elsewhere/,
// the working directory every program runs in. "@" in an argument, a variable or the errors
// stands for the test's folder.
struct BoardCase {
  const char* what;
  bool door;  // flagdoor (the test build, for its clock) or flagmgr
  std::vector<std::string> args;
  std::vector<std::string> variables;  // NAME=value
  std::function<void()> arrange;
  int status;
  std::string errors;  // a regular expression for the whole of standard error
  std::function<void(const ToolRun&)> check;
  bool logged = true;  // standard error reaches the system log; a mistyped command line does not
};

void PrintTo(const BoardCase& c, std::ostream* out) {
  *out << c.what;
}

std::string WithRoot(std::string text, const std::string& root) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
  return text;
}

class BoardFolders : public ::testing::TestWithParam<BoardCase> {
 protected:
  void SetUp() override {
    fs::create_directories("board");
    fs::create_directories("node");
    fs::create_directories("elsewhere");
    WriteFileBytes("board/A.TXT", "a");
    WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}}, "board/TORVIK.LST");
    WriteFileBytes("node/VELDRA.CFG", VeldraCfg("JOHNBBS"));
    WriteFileBytes("node/SFDOORS.DAT", SfDoors("John Doe", "1"));
  }

  TempDir dir;
  Pty pty;
};

TEST_P(BoardFolders, WorkInTheBoardAndNameTheWrongFolder) {
  const BoardCase& c = GetParam();
  if (c.arrange) c.arrange();
  std::vector<std::string> env = DoorEnvironment(pty.SlavePath());
  for (const std::string& variable : c.variables) {
    const size_t equals = variable.find('=');
    SetVariable(env, variable.substr(0, equals), WithRoot(variable.substr(equals + 1), dir.path()));
  }
  std::vector<std::string> command = {c.door ? WithSeams("flagdoor") : ToolPath("flagmgr")};
  for (const std::string& arg : c.args) command.push_back(WithRoot(arg, dir.path()));

  std::optional<PrivateSystemLog> log;  // in the test's folder, not the working directory
  if (PrivateSystemLog::Available()) {
    log.emplace();
    command = log->Wrap(command);
  }
  fs::current_path("elsewhere");
  const std::string program = command.front();
  command.erase(command.begin());
  const ToolRun run = RunToolInEnvironment(program, command, env);
  const std::string logged = log ? log->TakeAsLines() : run.err;
  fs::current_path(dir.path());

  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  const std::string root =
      std::regex_replace(dir.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
  EXPECT_TRUE(std::regex_match(run.err, std::regex(WithRoot(c.errors, root)))) << run.err;
  EXPECT_EQ(logged, c.logged ? run.err : "");
  c.check(run);
}

// Nothing of the board lands in the working directory.
void Delivered(const ToolRun&) {
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  EXPECT_TRUE(ReadFlags("board/TORVIK.LST").empty());
  EXPECT_EQ(ReadFileBytes("board/torvik.LOG"), LogLine("A.TXT"));
  EXPECT_EQ(PacketEntries("node/" + kPacket), std::vector<std::string>{"A.TXT"});
}

void BoardUntouched(const ToolRun&) {
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  EXPECT_EQ(ReadFlags("board/TORVIK.LST").size(), 1U);
  EXPECT_FALSE(FileExists("board/torvik.LOG"));
}

void NoList() {
  fs::remove("board/TORVIK.LST");
}

const std::string kNotice =
    "; an empty list is started there \\(is this the board's folder\\? --board DIR or "
    "TORVIK_BOARD names it\\)\n";

INSTANTIATE_TEST_SUITE_P(
    Programs, BoardFolders,
    ::testing::Values(
        BoardCase{"door_board_option",
                  true,
                  {"--board", "../board", "--node", "../node"},
                  {},
                  nullptr,
                  0,
                  "",
                  Delivered},
        // The node's folder is relative to the board, as everything is.
        BoardCase{"door_board_variable",
                  true,
                  {},
                  {"TORVIK_BOARD=@/board", "TORVIK_NODE=../node"},
                  nullptr,
                  0,
                  "",
                  Delivered},
        BoardCase{"door_option_wins",
                  true,
                  {"--board=@/board", "--node", "@/node"},
                  {"TORVIK_BOARD=@/nowhere"},
                  nullptr,
                  0,
                  "",
                  Delivered},
        // A port that is no device writes into the node's folder, as its drop file lies there.
        BoardCase{"door_port_file_in_node",
                  true,
                  {"--board", "../board", "--node", "../node"},
                  {"TORVIK_COM1=CALLER.TXT"},
                  [] { WriteFileBytes("node/CALLER.TXT", ""); },
                  0,
                  "",
                  [](const ToolRun& run) {
                    Delivered(run);
                    EXPECT_EQ(ReadFileBytes("node/CALLER.TXT"), kOpening + kFound + kClosing);
                    EXPECT_FALSE(FileExists("board/CALLER.TXT"));
                  }},
        // A door entry's mistake: refused, and told where the board's log of the door may
        // not reach.
        BoardCase{"door_unknown_option",
                  true,
                  {"--board", "../board", "--chek"},
                  {},
                  nullptr,
                  2,
                  "flagdoor: unknown option --chek: nothing was done \\(flagdoor --help lists "
                  "the options\\)\n",
                  BoardUntouched},
        BoardCase{"door_board_missing",
                  true,
                  {"--board", "@/nowhere", "--node", "../node"},
                  {},
                  nullptr,
                  2,
                  "flagdoor: --board @/nowhere: the board folder: not found; nothing was done\n",
                  BoardUntouched},
        BoardCase{"door_board_variable_a_file",
                  true,
                  {},
                  {"TORVIK_BOARD=@/board/A.TXT"},
                  nullptr,
                  2,
                  "flagdoor: TORVIK_BOARD=@/board/A\\.TXT: the board folder: not a folder; "
                  "nothing was done\n",
                  BoardUntouched},
        BoardCase{"door_board_without_list",
                  true,
                  {"--board", "../board", "--node", "../node"},
                  {},
                  NoList,
                  0,
                  "flagdoor: TORVIK\\.LST: not found in @/board" + kNotice,
                  [](const ToolRun&) { EXPECT_TRUE(FileExists("board/TORVIK.LST")); }},
        BoardCase{"door_check_without_list",
                  true,
                  {"--board", "../board", "--node", "../node", "--check"},
                  {},
                  NoList,
                  1,
                  "",
                  [](const ToolRun& run) {
                    EXPECT_NE(run.out.find("FAIL  TORVIK.LST not found in " +
                                           fs::current_path().string() + "/board: "),
                              std::string::npos)
                        << run.out;
                    EXPECT_FALSE(FileExists("board/TORVIK.LST"));
                  }},
        BoardCase{"manager_add_in_board",
                  false,
                  {"add", "bob", "A.TXT"},
                  {"TORVIK_BOARD=@/board"},
                  nullptr,
                  0,
                  "",
                  [](const ToolRun&) { EXPECT_EQ(ReadFlags("board/TORVIK.LST").size(), 2U); }},
        BoardCase{"manager_board_missing",
                  false,
                  {"list"},
                  {"TORVIK_BOARD=@/nowhere"},
                  nullptr,
                  1,
                  "flagmgr: TORVIK_BOARD=@/nowhere: the board folder: not found\n",
                  BoardUntouched},
        BoardCase{"new_list_named",
                  false,
                  {"add", "bob", "X.TXT", "--force"},
                  {},
                  nullptr,
                  0,
                  "flagmgr: TORVIK\\.LST: not found in @/elsewhere; a new list was started there "
                  "\\(is this the board's folder\\? cd there or set TORVIK_BOARD\\)\n",
                  [](const ToolRun&) { EXPECT_EQ(ReadFlags("elsewhere/TORVIK.LST").size(), 1U); }},
        BoardCase{"manager_refusal",
                  false,
                  {"add", "bob", "GONE.TXT"},
                  {"TORVIK_BOARD=@/board"},
                  nullptr,
                  1,
                  "flagmgr: GONE\\.TXT can't be found; --force flags it anyway\n",
                  BoardUntouched},
        BoardCase{"manager_bad_line",
                  false,
                  {"ad", "bob"},
                  {"TORVIK_BOARD=@/board"},
                  nullptr,
                  2,
                  "flagmgr: unknown command word \"ad\"; flagmgr --help lists them\n",
                  BoardUntouched,
                  false},
        // list creates nothing, so it says nothing.
        BoardCase{
            "manager_list_without_list", false, {"list"}, {}, nullptr, 0, "", BoardUntouched}),
    [](const auto& testInfo) { return std::string(testInfo.param.what); });

}  // namespace
