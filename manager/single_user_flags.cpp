// Flags for one user: A adds one flag, C removes every flag of one user; and the warning and
// question about a missing file that G shares.
#include "manager/single_user_flags.h"

#include <cstdint>
#include <string_view>

#include "manager/flag_append.h"
#include "manager/menu_commands.h"
#include "manager/new_flag_record.h"
#include "manager/user_flags_match.h"
#include "platform/counted_string.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"
#include "shared/flaglist/flag_record.h"
#include "shared/screens/prompts.h"

bool FileFoundOrProceed(std::string_view upperCasedFileName) {
  bool exists = false;
  CheckIo(FileToSendExists(upperCasedFileName, exists));
  if (exists) return true;
  decltype(FlagRecord::FileToSend) stored;
  stored.Assign(upperCasedFileName);
  SetForeground(12);
  ShowWarning({stored.View(), " can't be found."}, stored.View(), {"can't be found"}, true);
  WriteText("Do you wish to proceed anyway? (y/N) ");
  const uint8_t proceed = UpperCaseCode(AskKey());
  SetForeground(11);
  return proceed == 'Y';
}

void AddUserFlag() {
  CheckIo(MakeSureFlagListExists());
  ClearWindow();

  WriteText("Enter User Name: ");
  CountedString<40> userName;
  userName.Assign(GetLine(40));
  if (userName.Empty()) return;
  EndLine();
  userName.UpperCase();

  WriteText("File To Send: ");
  CountedString<40> fileToSend;
  fileToSend.Assign(GetLine(40));
  fileToSend.UpperCase();

  WriteText("Delete File After Sending? [y/N] ");
  const uint8_t deleteAnswer = AskKey();

  if (!fileToSend.Empty() && !FileFoundOrProceed(fileToSend.View())) return;

  FillFlagRecord(userName.View(), fileToSend.View(), deleteAnswer);
  if (FlagBuffer.UserName.Empty() || FlagBuffer.FileToSend.Empty()) return;
  // A returns to the menu at once, which would clear the warning of a full list unread.
  if (!AppendMenuFlags(1, nullptr, nullptr)) PausePrompt();
}

void ClearUserFlags() {
  ClearWindow();
  WriteText("Enter User Name to Delete Flags: ");
  CountedString<30> nameToClear;
  nameToClear.Assign(GetLine(30));
  nameToClear.UpperCase();
  // A full compaction every time, also when nothing matches: TORVIK.BAK always ends up holding
  // the list as it was before.
  CheckIo(LockFlagList());
  CheckIo(CompactFlagList(KeepOtherUsers, &nameToClear));
  CheckIo(UnlockFlagList());
}
