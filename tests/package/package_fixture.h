// What the package tests share: the build and the source tree they install from, what an
// install puts down, and shell command lines, since they drive make, dpkg and binutils as a
// user would type them.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

inline const std::string kBuild = std::string(TORVIK_BIN_DIR) + "/..";
inline const std::string kSource = TORVIK_SOURCE_DIR;

// The programs and the README under PREFIX (and /usr in the package).
inline const std::vector<std::string> kInstalled = {
    "bin/flagmgr",
    "bin/flagdoor",
    "libexec/torvik/doscmd",
    "libexec/torvik/pkzip",
    "share/doc/torvik/README.md",
};

// Runs a shell command line; its standard output and error go to `out`. Returns the status.
inline int Shell(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  std::string text;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  const int status = pclose(pipe);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool Have(const std::string& program) {
  return Shell("command -v " + program + " >/dev/null") == 0;
}

// `text` as one shell word, whatever it holds.
inline std::string Quoted(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}
