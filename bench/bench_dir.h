// A fresh directory per benchmark, on the disk that holds TMPDIR (or /tmp): entered for the
// benchmark's length and removed afterwards. And the flag list written there whole, flushed.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "bench/flushed_file.h"
#include "shared/flaglist/flag_list.h"

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/torvik-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~BenchDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

inline void WriteList(const std::string& bytes) {
  WriteFlushedFile(kFlagListName, bytes);
}
