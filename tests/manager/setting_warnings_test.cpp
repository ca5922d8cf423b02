// flagmgr names a setting of the environment it does not take, once, on standard error at its
// start, and otherwise does what it does without it: the same output, the same status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/flag_list_file.h"
#include "tests/support/run_tool.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kNeedsTerminal =
    "flagmgr: needs a terminal: none could be opened, or TORVIK_CONSOLE=none is set\n";

TEST(SettingWarnings, AValueNotTakenIsNamedOnceAndChangesNothing) {
  TempDir dir;
  WriteFlagList({{"JOHN DOE", "A.TXT", "NO"}});
  struct {
    const char* variable;
    std::string value;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  } const cases[] = {
      {"TORVIK_WRITE_TIMEOUT",
       "5s",
       {"list"},
       0,
       "JOHN DOE\tNO\tA.TXT\n",
       "flagmgr: TORVIK_WRITE_TIMEOUT: \"5s\" is not a number of seconds above 0 and up to "
       "86400; ignored\n"},
      {"TORVIK_WRITE_TIMEOUT",
       "0",
       {"list"},
       0,
       "JOHN DOE\tNO\tA.TXT\n",
       "flagmgr: TORVIK_WRITE_TIMEOUT: \"0\" is not a number of seconds above 0 and up to "
       "86400; ignored\n"},
      {"TORVIK_CONSOLE",
       "NONE",
       {"list"},
       0,
       "JOHN DOE\tNO\tA.TXT\n",
       "flagmgr: TORVIK_CONSOLE: \"NONE\": only none is taken (in small letters); ignored\n"},
      {"TORVIK_CHARSET",
       "latin1",
       {"list", "--json"},
       0,
       "[\n  {\"user\": \"JOHN DOE\", \"delete\": \"NO\", \"file\": \"A.TXT\"}\n]\n",
       "flagmgr: TORVIK_CHARSET: \"latin1\" is none of utf8, ascii or cp437; ignored\n"},
      // A value that would break the line, and one too long to show whole.
      {"TORVIK_CHARSET",
       "a\nb",
       {"list"},
       0,
       "JOHN DOE\tNO\tA.TXT\n",
       "flagmgr: TORVIK_CHARSET: \"a b\" is none of utf8, ascii or cp437; ignored\n"},
      {"TORVIK_CHARSET",
       std::string(70, 'x'),
       {"list"},
       0,
       "JOHN DOE\tNO\tA.TXT\n",
       "flagmgr: TORVIK_CHARSET: \"" + std::string(60, 'x') +
           "...\" is none of utf8, ascii or cp437; ignored\n"},
      // The menu names it too, before it finds it has no terminal (TORVIK_CONSOLE=none).
      {"TORVIK_CHARSET",
       "latin1",
       {},
       1,
       "",
       "flagmgr: TORVIK_CHARSET: \"latin1\" is none of utf8, ascii or cp437; ignored\n" +
           kNeedsTerminal},
      // Values taken, in any of their forms, and an empty one, say nothing.
      {"TORVIK_WRITE_TIMEOUT", "0.5", {"list"}, 0, "JOHN DOE\tNO\tA.TXT\n", ""},
      {"TORVIK_WRITE_TIMEOUT", "", {"list"}, 0, "JOHN DOE\tNO\tA.TXT\n", ""},
      {"TORVIK_CHARSET", "UTF-8", {"list"}, 0, "JOHN DOE\tNO\tA.TXT\n", ""},
      {"TORVIK_CHARSET", "Cp437", {}, 1, "", kNeedsTerminal},
  };
  for (const auto& c : cases) {
    std::vector<std::string> env = {"TORVIK_WRITE_TIMEOUT=", "TORVIK_CONSOLE=none",
                                    "TORVIK_CHARSET="};
    for (std::string& entry : env) {
      if (entry.starts_with(std::string(c.variable) + "=")) entry = c.variable + ("=" + c.value);
    }
    const ToolRun run = RunTool(ToolPath("flagmgr"), c.args, env);
    const std::string label = std::string(c.variable) + "=" + c.value;
    EXPECT_EQ(run.status, c.status) << label;
    EXPECT_EQ(run.out, c.out) << label;
    EXPECT_EQ(run.err, c.err) << label;
  }
}

}  // namespace
