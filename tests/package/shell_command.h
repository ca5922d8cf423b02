// Shell command lines for the package tests, which drive make, dpkg and binutils as a user
// would type them.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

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
