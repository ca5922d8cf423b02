// The five group files, TORVKGRP.1 to TORVKGRP.5, and the group number prompt that the four
// group commands share.
#pragma once

#include <string_view>

#include "platform/counted_string.h"

// "TORVKGRP." and the digit: the only group file names ever built.
CountedString<10> GroupFileName(char digit);

// Asks for a group number until one of the keys 1 to 5 is pressed, and returns that digit.
// On each try: `questionLine` with a line end (when not empty), then `prompt`, one key without
// echo, a line end. A refused key asks again on the next line, the window is not cleared.
// When `enterOrEscEnds`, Enter or Esc ends the asking instead, and the result is 0.
char AskGroupNumber(std::string_view questionLine, std::string_view prompt, bool enterOrEscEnds);
