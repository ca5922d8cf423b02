// pkzip: adds files to a ZIP archive, each under its base name, by running Info-ZIP zip with
// an argument list. Names are DOS names, resolved case-blind by the DOS file layer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/program_info.h"
#include "platform/search_path.h"
#include "tools/pkzip/add_to_archive.h"
#include "tools/pkzip/pkzip_arguments.h"

namespace {

constexpr const char* kUsage =
    "Usage: pkzip ZIPFILE FILE... [-o]\n"
    "\n"
    "Adds each FILE, under its own base name, to the ZIP archive ZIPFILE, creating\n"
    "it when missing and replacing an entry of the same name. Names are DOS names,\n"
    "found case-blind. -o, anywhere, gives the archive the time of its newest\n"
    "entry. Needs Info-ZIP zip.\n"
    "\n"
    "Environment:\n"
    "  PATH            must find zip\n"
    "  TORVIK_DRIVE_X  the folder that drive X: stands for\n";

}  // namespace

int main(int argc, char** argv) {
  AnswerInfoRequest(argc, argv, "pkzip", kUsage);
  PkzipRequest request;
  std::string error;
  if (!ParsePkzipArguments(argc, argv, request, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const char* searchPath = std::getenv("PATH");
  return AddToArchive(request, searchPath ? searchPath : kDefaultSearchPath);
}
