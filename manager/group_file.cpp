// Reading the group file a command has open.
#include "manager/group_file.h"

#include "manager/new_flag_record.h"
#include "platform/dos_error.h"

TextFile GroupFile;

int GroupFileEnded(bool& ended) {
  int error = kDosOk;
  ended = TextAtEnd(GroupFile, &error);
  return error;
}

int ReadGroupUserName(CountedString<30>& name) {
  const int code = ReadGroupLine(name);
  name.UpperCase();
  return code;
}

int CountGroupLines(int most, GroupLineCount& count) {
  count = GroupLineCount{};
  // A user name is the line's first 30 characters; the line is looked at further, for a line
  // feed, as far as the longest line a text line holds.
  CountedString<255> line;
  for (bool ended = false; count.lines < most;) {
    int code = GroupFileEnded(ended);
    if (code == kDosOk && !ended) code = ReadGroupLine(line);
    if (code != kDosOk || ended) return code;
    ++count.lines;
    if (count.firstLoneLineFeed == 0 && line.View().find('\n') != std::string_view::npos) {
      count.firstLoneLineFeed = count.lines;
    }
  }
  return kDosOk;
}

int FillNextGroupFlag(std::string_view fileToSend, uint8_t deleteAnswer) {
  CountedString<30> name;
  const int code = ReadGroupUserName(name);
  FillFlagRecord(name.View(), fileToSend, deleteAnswer);
  return code;
}

int CloseGroupFile() {
  return TextClose(GroupFile);
}
