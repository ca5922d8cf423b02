// Group files and group flags: G flags a file for every name of a group file, L lists the
// names of one, N creates one from typed names, P erases one.
#include <cstdint>
#include <string_view>

#include "manager/flag_append.h"
#include "manager/group_file.h"
#include "manager/group_prompt.h"
#include "manager/menu_commands.h"
#include "manager/single_user_flags.h"
#include "platform/counted_string.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "platform/text_file.h"
#include "shared/console/console.h"
#include "shared/flaglist/flag_list.h"
#include "shared/screens/prompts.h"

namespace {

// The file name directly followed by the message, on a line of its own.
void WriteGroupMessage(const CountedString<10>& groupName, std::string_view message) {
  WriteText(groupName);
  WriteText(message);
  EndLine();
}

// What G's records are made of: every line of the open group file, with one file and answer.
struct GroupFlags {
  std::string_view path;
  uint8_t deleteAnswer;
};

// The next line's record, until the group file ends.
DosError NextGroupFlag(void* context, bool& more) {
  const auto& group = *static_cast<const GroupFlags*>(context);
  bool ended = false;
  DosError code = GroupFileEnded(ended);
  more = code == DosError::Ok && !ended;
  if (more) code = FillNextGroupFlag(group.path, group.deleteAnswer);
  return code;
}

bool GroupEnded() {
  bool ended = false;
  CheckIo(GroupFileEnded(ended));
  return ended;
}

// The number of lines of the open group file (at most one past the list's limit); the file is
// then opened again at its start.
int CountLinesAndReopen(const CountedString<10>& groupName) {
  GroupLineCount count;
  CheckIo(CountGroupLines(kFlagListMaxRecords + 1, count));
  CheckIo(CloseGroupFile());
  CheckIo(TextOpenRead(GroupFile, groupName.View()));
  return count.lines;
}

// G, once the group file is open: the path, the existence test and the delete question come
// once for the whole group, then one record for every line, an empty line too. A group that
// would take the list past its limit is refused whole.
void FlagEveryGroupLine(const CountedString<10>& groupName) {
  WriteText("Enter FULL path of File To Send,");
  EndLine();
  WriteText("or <ENTER> to Return to Menu: ");
  CountedString<40> path;
  path.Assign(GetLine(40));
  path.UpperCase();
  if (path.Empty()) return;
  if (!FileFoundOrProceed(path.View())) return;

  WriteText("Delete File After Sending? [y/N] ");
  const uint8_t deleteAnswer = AskKey();
  const int lines = CountLinesAndReopen(groupName);
  GroupFlags group{path.View(), deleteAnswer};
  (void)AppendMenuFlags(lines, NextGroupFlag, &group);
}

// N, once the file has been created: names typed one per line, as typed, until an empty one.
void WriteTypedNames(char digit) {
  WriteText("Enter Each Name You Want to Add to TORVKGRP.");
  WriteChar(digit);
  EndLine();
  WriteText("Followed by a Carriage Return <CR>. Press <CR> on a");
  EndLine();
  WriteText("Blank Line When Finished. . .");
  EndLine();
  EndLine();
  for (int entry = 1;; ++entry) {
    WriteNumber(entry);
    WriteText(": ");
    CountedString<40> name;
    name.Assign(GetLine(40));
    if (name.Empty()) return;
    CheckIo(TextWrite(GroupFile, name.View()));
    CheckIo(TextWriteLineEnd(GroupFile));
  }
}

}  // namespace

void AddGroupFlags() {
  CheckIo(MakeSureFlagListExists());
  ClearWindow();
  const char digit =
      AskGroupNumber("What Group Number Do You Wish to Send a File?", "Enter [1..5] ", false);
  const CountedString<10> groupName = GroupFileName(digit);
  if (TextOpenRead(GroupFile, groupName.View()) != DosError::Ok) {
    WriteGroupMessage(groupName, " Not Found!");
  } else {
    FlagEveryGroupLine(groupName);
    CheckIo(CloseGroupFile());
  }
  PausePrompt();
}

void ListGroupFile() {
  ClearWindow();
  EndLine();
  const char digit = AskGroupNumber("", "Enter the Group File You Wish to List: [1..5]? ", false);
  const CountedString<10> groupName = GroupFileName(digit);
  if (TextOpenRead(GroupFile, groupName.View()) != DosError::Ok) {
    WriteGroupMessage(groupName, " Not Found!");
  } else {
    ClearWindow();
    WriteText("Names in Group ");
    WriteChar(digit);
    WriteText(": ");
    EndLine();
    // Shown as stored, without numbers or pauses; a long file scrolls inside the window.
    SetForeground(14);
    CountedString<255> line;
    while (!GroupEnded()) {
      CheckIo(ReadGroupLine(line));
      WriteText("                      ");  // 22 blanks
      WriteText(line);
      EndLine();
    }
    SetForeground(11);
    CheckIo(CloseGroupFile());
  }
  PausePrompt();
}

void CreateGroupFile() {
  ClearWindow();
  EndLine();
  const char digit = AskGroupNumber("", "Enter the Group File You Wish to Create: [1..5]? ", true);
  if (digit != 0) {
    const CountedString<10> groupName = GroupFileName(digit);
    // An existing group file is never changed here: it has to be purged first.
    if (TextOpenRead(GroupFile, groupName.View()) == DosError::Ok) {
      CheckIo(CloseGroupFile());
      SetForeground(12);
      WriteGroupMessage(groupName, " Already Exists!");
      WriteText("If you wish to replace this file, Please Execute");
      EndLine();
      WriteText("<P>urge Group File List Before Attempting to Create.");
      EndLine();
      SetForeground(11);
    } else {
      CheckIo(TextCreate(GroupFile, groupName.View()));
      WriteTypedNames(digit);
      CheckIo(CloseGroupFile());
    }
  }
  PausePrompt();
}

void PurgeGroupFile() {
  ClearWindow();
  EndLine();
  const char digit = AskGroupNumber("", "Enter the Group File You Wish to Purge: [1..5]? ", true);
  if (digit != 0) {
    // No confirmation: the key alone erases the file.
    const CountedString<10> groupName = GroupFileName(digit);
    WriteGroupMessage(groupName, DosErase(groupName.View()) == DosError::Ok
                                     ? " Purged. . ."
                                     : " Was Not Found. . .");
  }
  PausePrompt();
}
