// The one group file a command has open, and the rules by which its lines are read: a line
// ends at CR (an LF right after it belongs to the end), Ctrl-Z or the end of the file ends the
// text, a last line without a CR is still a line.
#pragma once

#include "platform/counted_string.h"
#include "platform/text_file.h"
#include "platform/text_line.h"

extern TextFile GroupFile;

// True when no character of the group file is left. So a CR LF at the very end gives no extra
// empty line, and an empty file gives no line.
bool GroupFileEnded();

// The next line of the group file, its first N characters; the rest of the line is skipped.
template <int N>
void ReadGroupLine(CountedString<N>& line) {
  ReadTextLine(GroupFile, line);
}

// The next line as a group flag names its user: the first 30 characters, upper-cased.
void ReadGroupUserName(CountedString<30>& name);

void CloseGroupFile();
