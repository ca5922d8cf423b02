// The flag list as a whole: V pages through every flag, D erases the list.
#include <cstdint>

#include "manager/menu_commands.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"
#include "shared/screens/prompts.h"

namespace {

void WriteBlanks(int count) {
  for (int i = 0; i < count; ++i) WriteChar(' ');
}

// "N) ", the name padded to 31, the delete flag padded to 10, the file. The row number has no
// fixed width, so rows from 10 on stand one place further right.
void WriteFlagRow(int row) {
  WriteNumber(row);
  WriteText(") ");
  WriteText(FlagBuffer.UserName);
  WriteBlanks(31 - FlagBuffer.UserName.Length());
  WriteText(FlagBuffer.DeleteFlag);
  WriteBlanks(10 - FlagBuffer.DeleteFlag.Length());
  WriteText(FlagBuffer.FileToSend);
  EndLine();
}

}  // namespace

void ViewAllFlags() {
  // Held while the list is opened only: the open handle then reads the list as it stood, since
  // a compaction puts a new file in its place and an append only adds after the count.
  CheckIo(LockFlagList());
  CheckIo(OpenFlagList());
  CheckIo(UnlockFlagList());
  SetForeground(15);
  int16_t count = 0;
  CheckIo(CountFlags(count));
  ClearWindow();
  WriteText("Entries: ");
  WriteNumber(count);
  EndLine();

  if (count > 0) {
    SetForeground(14);
    WriteText("              NAME            DELETE-FLAG           FILE TO SEND");
    EndLine();
    for (int i = 0; i < 78; ++i) WriteChar(uint8_t{205});
    EndLine();
    SetForeground(15);
  }

  // The pause comes before rows 10, 20, 30...: the first screen holds the header and rows 1 to
  // 9, every later screen ten rows.
  for (int row = 1; row <= count; ++row) {
    CheckIo(ReadFlag());
    if (row % 10 == 0) {
      PausePrompt();
      ClearWindow();
    }
    WriteFlagRow(row);
  }

  // Closed before the last pause, so the list is not held open while the operator reads.
  CheckIo(CloseFlagList());
  SetForeground(11);
  PausePrompt();
}

void DeleteAllFlags() {
  ClearWindow();
  SetForeground(22);  // brown, blinking
  WriteText("Preparing to Delete ALL Files Flagged to ALL users.");
  EndLine();
  SetForeground(11);
  WriteText("Press Y to continue, or any other key to quit . . .");
  EndLine();
  WriteText("[y/n]? ");
  if (IsYes(AskKey())) {
    // The list goes, with a TORVIK.NEW left by a compaction that did not finish (or it could
    // come back as the list); TORVIK.BAK and the flagged files stay.
    CheckIo(LockFlagList());
    const DosError erased = EraseFlagList();
    CheckIo(UnlockFlagList());
    if (erased != DosError::Ok) {
      WriteText(kFlagListName);
      WriteText(" Not Found! Nothing to Delete,");
    } else {
      WriteText("Flag File Deleted!");
    }
    EndLine();
  }
  PausePrompt();
}
