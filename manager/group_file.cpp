// Reading the group file a command has open.
#include "manager/group_file.h"

#include "manager/new_flag_record.h"
#include "platform/dos_error.h"

TextFile GroupFile;

DosError GroupFileEnded(bool& ended) {
  DosError error = DosError::Ok;
  ended = TextAtEnd(GroupFile, &error);
  return error;
}

DosError ReadGroupUserName(CountedString<30>& name) {
  const DosError code = ReadGroupLine(name);
  name.UpperCase();
  return code;
}

DosError CountGroupLines(int most, GroupLineCount& count) {
  count = GroupLineCount{};
  // A user name is the line's first 30 characters; the line is looked at further, for a line
  // feed, as far as the longest line a text line holds.
  CountedString<255> line;
  for (bool ended = false; count.lines < most;) {
    DosError code = GroupFileEnded(ended);
    if (code == DosError::Ok && !ended) code = ReadGroupLine(line);
    if (code != DosError::Ok || ended) return code;
    ++count.lines;
    if (count.firstLoneLineFeed == 0 && line.View().find('\n') != std::string_view::npos) {
      count.firstLoneLineFeed = count.lines;
    }
  }
  return DosError::Ok;
}

DosError FillNextGroupFlag(std::string_view fileToSend, uint8_t deleteAnswer) {
  CountedString<30> name;
  const DosError code = ReadGroupUserName(name);
  FillFlagRecord(name.View(), fileToSend, deleteAnswer);
  return code;
}

DosError CloseGroupFile() {
  return TextClose(GroupFile);
}
