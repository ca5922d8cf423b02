// pkzip: adds files to a ZIP archive, each under its base name, by running Info-ZIP zip with
// an argument list. Names are DOS names, resolved case-blind by the DOS file layer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/pkzip/add_to_archive.h"
#include "tools/pkzip/pkzip_arguments.h"

int main(int argc, char** argv) {
  PkzipRequest request;
  std::string error;
  if (!ParsePkzipArguments(argc, argv, request, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const char* searchPath = std::getenv("PATH");
  return AddToArchive(request, searchPath ? searchPath : "");
}
