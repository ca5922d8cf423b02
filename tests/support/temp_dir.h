// A temporary working directory for one test: made fresh, entered, left and removed.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();   // mkdtemp under $TMPDIR (or /tmp), then chdir into it
  ~TempDir();  // chdir back, remove the tree
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// Whole-file helpers for fixtures.
void WriteFileBytes(const std::string& path, const std::string& bytes);
std::string ReadFileBytes(const std::string& path);  // empty when missing
bool FileExists(const std::string& path);
// Sets the read-only attribute as the DOS layer sees it: the owner write bit cleared (group and
// others' with it). Throws std::filesystem::filesystem_error when the file is missing.
void MakeReadOnly(const std::string& path);
