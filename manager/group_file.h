// The one group file a command has open, and the rules by which its lines are read: a line
// ends at CR (an LF right after it belongs to the end), Ctrl-Z or the end of the file ends the
// text, a last line without a CR is still a line.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/counted_string.h"
#include "platform/text_file.h"
#include "platform/text_line.h"

extern TextFile GroupFile;

// Each operation returns the code of the group file's read or close; the menu ends on a
// failure, the words report it.

// Sets `ended` when no character of the group file is left. So a CR LF at the very end gives no
// extra empty line, and an empty file gives no line.
[[nodiscard]] DosError GroupFileEnded(bool& ended);

// The next line of the group file, its first N characters; the rest of the line is skipped.
template <int N>
[[nodiscard]] DosError ReadGroupLine(CountedString<N>& line) {
  return ReadTextLine(GroupFile, line);
}

// The next line as a group flag names its user: the first 30 characters, upper-cased.
[[nodiscard]] DosError ReadGroupUserName(CountedString<30>& name);

// The lines left in the open group file, read as the group's flags will be made from them,
// counted up to `most`; the file is then at its end (or past line `most`).
struct GroupLineCount {
  int lines = 0;
  // The first line (from 1) that holds a line feed without a carriage return before it, which
  // does not end a line here: an editor's LF line ends make the whole file one name. 0 for none.
  int firstLoneLineFeed = 0;
};
[[nodiscard]] DosError CountGroupLines(int most, GroupLineCount& count);

// FlagBuffer made from the next line of the open group file, as G and add-group store it: the
// line's user name with the file to send and the delete answer, by FillFlagRecord's rules.
[[nodiscard]] DosError FillNextGroupFlag(std::string_view fileToSend, uint8_t deleteAnswer);

[[nodiscard]] DosError CloseGroupFile();
