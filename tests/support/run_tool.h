// Running a built program of build/bin for a test: an argument list, a few environment
// variables set or replaced, standard output and error caught apart.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ToolRun {
  int status = -1;  // exit status; 128 + signal number after a signal; -1 when not started
  std::string out;
  std::string err;
};

// The path of a program in build/bin (inline: TORVIK_BIN_DIR is defined for the test programs,
// not for this library).
#ifdef TORVIK_BIN_DIR
inline std::string ToolPath(const std::string& program) {
  return std::string(TORVIK_BIN_DIR) + "/" + program;
}
#endif

// Runs `path` with `args` (argv[1..]) in the current directory. `env` entries ("NAME=value")
// replace variables of the same name in the test's own environment or are added.
ToolRun RunTool(const std::string& path, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {});
// The same with `env` as the whole environment, nothing of the test's own added.
ToolRun RunToolInEnvironment(const std::string& path, const std::vector<std::string>& args,
                             const std::vector<std::string>& env);

#ifdef TORVIK_BIN_DIR
// A PATH that finds the built programs and the system's (cat, printf, zip, ...).
inline std::string ToolSearchPath() {
  return std::string(TORVIK_BIN_DIR) + ":/usr/local/bin:/usr/bin:/bin";
}
#endif
