// A program of ours started on a pty of its own at 80x25, as on an operator's terminal: keys
// are typed into it, and what it draws is read and dropped so that it never waits to write.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PtyProgram {
 public:
  PtyProgram(const std::string& path, const std::vector<std::string>& env);
  ~PtyProgram();  // kills a program still running
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  void Type(const std::string& keys);
  // Reads what the program has drawn so far, without waiting.
  void Drain();
  // Waits for the end: the exit status, 128 + the signal for a killed program, -1 on timeout.
  int WaitForExit(int timeoutMs = 10000);
  bool Running();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int status_ = -1;
};
