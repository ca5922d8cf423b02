// flagdoor --check: the checks in turn, and the report that counts whether every one passed.
#include "door/check/node_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "door/check/node_checks.h"

namespace {

// State shared by the Report calls of one run: a single verdict other than "OK" clears it, so a
// "WARN" fails the run just as a "FAIL" does.
bool AllPassed = true;

}  // namespace

namespace node_check {

void Report(const char* verdict, const char* format, ...) {
  std::printf("%-5s ", verdict);
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::printf("\n");
  if (std::strcmp(verdict, "OK") != 0) AllPassed = false;
}

}  // namespace node_check

bool RunNodeCheck(const DoorOptions& options) {
  using namespace node_check;
  AllPassed = true;
  DropFiles drop;
  drop.options = options;
  CheckNodeFolder(options);
  // The order matters: CheckDropFile fills drop.file, from which CheckPacketName expands {user}
  // and {node}; CheckPacketFolder then needs the packet path, and CheckPort and CheckFlags do
  // nothing unless the drop file was read.
  CheckDropFile(drop);
  CheckPacketName(drop);
  CheckComspec();
  CheckOnPath(
      "pkzip", true,
      "add the folder that holds pkzip to the door's PATH (/usr/libexec/torvik when installed)");
  CheckOnPath("zip", false, "install Info-ZIP zip (apt-get install zip) or add its folder to PATH");
  CheckPacketFolder(drop);
  CheckPort(drop);
  CheckFlags(drop);
  CheckLog();
  CheckVariables();
  std::printf(AllPassed ? "All checks passed.\n" : "Some checks did not pass; see above.\n");
  return AllPassed;
}
