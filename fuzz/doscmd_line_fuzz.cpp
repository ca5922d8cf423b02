// doscmd's command line, text only: the "/c" tail, its redirections, the built-in echo and the
// argument list of a program, for any bytes. Nothing is opened or started.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/doscmd/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string command;
  if (!CommandAfterSwitch(AsText(data, size), command)) return 0;
  CommandLine line;
  std::string error;
  if (!SplitRedirections(command, line, error)) return 0;
  if (line.text.size() > command.size()) abort();
  for (const Redirection& redirection : line.redirections) {
    if (redirection.target.empty()) abort();
  }
  std::string text;
  if (ParseEcho(line.text, text) != EchoForm::NotEcho) return 0;
  const std::vector<std::string> words = SplitArguments(line.text);
  size_t total = 0;
  for (const std::string& word : words) total += word.size();
  if (total > line.text.size()) abort();
  return 0;
}
