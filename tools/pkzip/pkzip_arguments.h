// Reading pkzip's command line: ZIPFILE FILE... with the one option -o anywhere among them.
#pragma once

#include <string>
#include <vector>

struct PkzipRequest {
  std::string archive;             // DOS name of the archive
  std::vector<std::string> files;  // DOS names of the files to add
  bool newestTime = false;         // -o: give the archive the time of its newest entry
};

// Every argument that begins with '-' is a group of option letters; only 'o' (either case)
// is known. The first other argument names the archive, the rest the files. Returns false
// with the message to show when an option is unknown or the archive or the files are missing.
bool ParsePkzipArguments(int argc, const char* const argv[], PkzipRequest& request,
                         std::string& error);
