#include "platform/program_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef TORVIK_VERSION
#define TORVIK_VERSION "unknown"
#endif
#ifndef TORVIK_DOC_DIR
#define TORVIK_DOC_DIR "/usr/local/share/doc/torvik"
#endif
#ifndef TORVIK_README_NAME
#define TORVIK_README_NAME "README.md"
#endif

InfoRequest FindInfoRequest(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return InfoRequest::None;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    return InfoRequest::Help;
  }
  if (std::strcmp(argv[1], "--version") == 0) return InfoRequest::Version;
  return InfoRequest::None;
}

void PrintVersion(const char* program) {
  std::printf("%s (TORVIK) %s\n", program, TORVIK_VERSION);
}

const char* InstalledReadme() {
  return TORVIK_DOC_DIR "/" TORVIK_README_NAME;
}

void AnswerInfoRequest(int argc, char** argv, const char* program, const char* usage) {
  switch (FindInfoRequest(argc, argv)) {
    case InfoRequest::None:
      return;
    case InfoRequest::Help:
      std::fputs(usage, stdout);
      // The folder is the install's own, so it has a line to itself to stay in 80 columns.
      std::printf("\nMore in man %s, and in the README:\n  %s\n", program, InstalledReadme());
      break;
    case InfoRequest::Version:
      PrintVersion(program);
      break;
  }
  // A help text that could not be written (a full disk, a closed pipe) is no answer.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: cannot write to standard output\n", program);
    std::exit(1);
  }
  std::exit(0);
}
