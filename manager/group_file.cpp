// Reading the group file a command has open.
#include "manager/group_file.h"

#include "manager/new_flag_record.h"
#include "platform/dos_error.h"
#include "platform/program_end.h"

TextFile GroupFile;

bool GroupFileEnded() {
  int error = kDosOk;
  const bool ended = TextAtEnd(GroupFile, &error);
  CheckIo(error);
  return ended;
}

void ReadGroupUserName(CountedString<30>& name) {
  ReadGroupLine(name);
  name.UpperCase();
}

GroupLineCount CountGroupLines(int most) {
  GroupLineCount count;
  // A user name is the line's first 30 characters; the line is looked at further, for a line
  // feed, as far as the longest line a text line holds.
  CountedString<255> line;
  while (count.lines < most && !GroupFileEnded()) {
    ReadGroupLine(line);
    ++count.lines;
    if (count.firstLoneLineFeed == 0 && line.View().find('\n') != std::string_view::npos) {
      count.firstLoneLineFeed = count.lines;
    }
  }
  return count;
}

void FillNextGroupFlag(std::string_view fileToSend, uint8_t deleteAnswer) {
  CountedString<30> name;
  ReadGroupUserName(name);
  FillFlagRecord(name.View(), fileToSend, deleteAnswer);
}

void CloseGroupFile() {
  CheckIo(TextClose(GroupFile));
}
