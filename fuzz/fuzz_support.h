// What every harness shares: a private working directory, entered once, and the end of a
// program turned into an exception, so that a run-time error or a break ends one input and not
// the fuzzer.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/program_end.h"
#include "tests/seams/test_hooks.h"

struct FuzzProgramEnded {
  int status;
};

inline void ThrowFuzzProgramEnded(int status, bool, uint32_t) {
  throw FuzzProgramEnded{status};
}

// Makes a fresh directory under $TMPDIR (or /tmp), enters it and installs the throwing exit
// hook. The directory is left behind for the system's temporary-file cleanup; it holds only
// the few small files the harness writes.
inline void EnterFuzzDirectory() {
  const char* base = getenv("TMPDIR");
  char path[4096];
  std::snprintf(path, sizeof path, "%s/torvik-fuzz-XXXXXX", base && *base ? base : "/tmp");
  if (mkdtemp(path) == nullptr || chdir(path) != 0) abort();
  SetProgramExitHook(ThrowFuzzProgramEnded);
}

// Writes `bytes` as the whole of `name` in the working directory.
inline void WriteFuzzFile(const char* name, std::string_view bytes) {
  FILE* file = std::fopen(name, "wb");
  if (file == nullptr) abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) abort();
  std::fclose(file);
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(data), size);
}
