#include "tests/support/code_location.h"

#include <cstdio>
#include <cstring>

#include "platform/process.h"

extern char** environ;

namespace {

void Collect(const char* bytes, size_t size, void* context) {
  static_cast<std::string*>(context)->append(bytes, size);
}

}  // namespace

std::string Addr2Line(const std::string& program, const std::string& location) {
  std::string address = "0x" + location.substr(0, 4) + location.substr(5, 4);
  char tool[] = "/usr/bin/addr2line";
  char e[] = "-e";
  char* argv[] = {tool, e, const_cast<char*>(program.c_str()), address.data(), nullptr};
  std::string out;
  if (!RunProgram(tool, argv, environ, Collect, &out).started) return "";
  const size_t slash = out.rfind('/', out.find(':'));
  out = out.substr(slash == std::string::npos ? 0 : slash + 1);
  return out.substr(0, out.find_first_of(" \n"));
}

int SourceLineOf(const std::string& path, const std::string& needle) {
  FILE* source = std::fopen(path.c_str(), "r");
  if (!source) return 0;
  char line[512];
  int number = 0;
  int found = 0;
  while (found == 0 && std::fgets(line, sizeof line, source)) {
    ++number;
    if (std::strstr(line, needle.c_str())) found = number;
  }
  std::fclose(source);
  return found;
}
