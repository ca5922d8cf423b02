// Starting a program and waiting for its end.
#pragma once

#include <cstddef>

struct ProcessResult {
  bool started = false;  // false when the program could not be started at all
  int status = -1;       // its exit status; 128 + signal number when a signal ended it
};

// Receives what the child writes to its standard output and error, as it comes.
using ProcessOutputSink = void (*)(const char* bytes, size_t size, void* context);

// Runs `path` (a Linux path, no search) with `argv` (NULL-terminated) and `envp`, and waits
// for its end. Standard input is inherited. With a sink, the child's standard output and error
// go through a pipe to the sink while the call waits; without one they are inherited.
// Allocates no heap memory.
[[nodiscard]] ProcessResult RunProgram(const char* path, char* const argv[], char* const envp[],
                                       ProcessOutputSink sink = nullptr, void* context = nullptr);

// Runs `path` (a Linux path, no search) with `argv` and `envp` in place of this program: the
// process, its descriptors (redirections included) and whoever waits for it go over to the new
// program, whose status becomes this process's. Buffered standard output is written first.
// Returns only when the program cannot be started.
void ReplaceProcess(const char* path, char* const argv[], char* const envp[]);
