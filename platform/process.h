// Starting a program and waiting for its end.
#pragma once

struct ProcessResult {
  bool started = false;  // false when the program could not be started at all
  int status = -1;       // its exit status; 128 + signal number when a signal ended it
};

// Runs `path` (a Linux path, no search) with `argv` (NULL-terminated) and `envp`, and waits.
// Standard input, output and error are inherited unless `outputFd` >= 0, in which case the
// child's standard output and error go to that descriptor. Allocates no heap memory.
ProcessResult RunProgram(const char* path, char* const argv[], char* const envp[],
                         int outputFd = -1);
