// The options the door was started with: set once from the arguments (or their variables)
// by AnswerDoorArguments before anything starts, then read only; the views point into the
// program's arguments and environment. A value of its own, so that the drop file readers and
// the checks of --check can take it without the rest of the run's values.
#pragma once

#include <string_view>

struct DoorOptions {
  std::string_view board;         // --board or TORVIK_BOARD, entered at the start
  std::string_view node;          // --node, TORVIK_NODE, or the folder of --drop
  std::string_view drop;          // --drop: the drop file named directly
  std::string_view packet;        // --packet or TORVIK_PACKET
  std::string_view port;          // --port: the caller's line, over the drop file's
  bool callerByRealName = false;  // --caller real or TORVIK_CALLER=real
};
