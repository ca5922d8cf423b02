/*
 * Fills the request in one pass over the arguments, then checks that an archive and at least one
 * file were seen. An unknown option ends the pass at once, leaving the request partly filled.
 */
#include "tools/pkzip/pkzip_arguments.h"

#include <string_view>

bool ParsePkzipArguments(int argc, const char* const argv[], PkzipRequest& request,
                         std::string& error) {
  // Files are appended below, so a reused request must start empty.
  request = PkzipRequest{};
  bool haveArchive = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!word.empty() && word.front() == '-') {
      if (word.size() == 1) {
        error = "pkzip: unknown option -";
        return false;
      }
      // "-oO" sets the flag twice without harm, while "-ox" fails at x.
      for (char letter : word.substr(1)) {
        if (letter != 'o' && letter != 'O') {
          error = std::string("pkzip: unknown option -") + letter;
          return false;
        }
        request.newestTime = true;
      }
    } else if (!haveArchive) {
      request.archive = word;
      haveArchive = true;
    } else {
      request.files.emplace_back(word);
    }
  }
  if (!haveArchive || request.files.empty()) {
    error = "Usage: pkzip ZIPFILE FILE... [-o]";
    return false;
  }
  return true;
}
