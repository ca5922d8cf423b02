// Flags for one user: A adds one flag, C removes every flag of one user. Also the record
// filling and the existence test that the group command shares.
#include <cstdint>
#include <string_view>

#include "manager/commands.h"
#include "platform/counted_string.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/prompts.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"
#include "shared/flaglist/flag_record.h"

bool KeepOtherUsers(const FlagRecord& record, const void* userName) {
  return !(record.UserName == *static_cast<const CountedString<30>*>(userName));
}

void FillFlagRecord(std::string_view userName, std::string_view fileToSend, uint8_t deleteAnswer) {
  FlagBuffer.UserName.Assign(userName);
  FlagBuffer.FileToSend.Assign(fileToSend);
  FlagBuffer.DeleteFlag.Assign(IsYes(deleteAnswer) ? "YES" : "NO");
}

bool FileToSendExists(std::string_view upperCasedFileName) {
  // The name is tested as the record will keep it: a longer name that exists is cut to one the
  // door cannot find, and is warned about like any other missing file.
  decltype(FlagRecord::FileToSend) stored;
  stored.Assign(upperCasedFileName);
  DosFile file;
  // Any refusal counts as missing: no such file or directory, read-only, held elsewhere.
  if (DosOpen(file, stored.View(), DosAccess::ReadWrite) != kDosOk) return false;
  CheckIo(DosClose(file));
  return true;
}

bool FileFoundOrProceed(std::string_view upperCasedFileName) {
  if (FileToSendExists(upperCasedFileName)) return true;
  decltype(FlagRecord::FileToSend) stored;
  stored.Assign(upperCasedFileName);
  SetForeground(12);
  WriteText(stored);
  WriteText(" can't be found.");
  Bell();
  EndLine();
  WriteText("Do you wish to proceed anyway? (y/N) ");
  const uint8_t proceed = UpperCaseCode(AskKey());
  SetForeground(11);
  return proceed == 'Y';
}

void AddUserFlag() {
  MakeSureFlagListExists();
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
  if (!OpenFlagListToAppend(1)) {
    // A returns to the menu at once, which would clear the warning unread.
    PausePrompt();
    return;
  }
  CheckIo(WriteFlag());
  CloseAppendedFlagList();
}

void ClearUserFlags() {
  ClearWindow();
  WriteText("Enter User Name to Delete Flags: ");
  CountedString<30> nameToClear;
  nameToClear.Assign(GetLine(30));
  nameToClear.UpperCase();
  // A full compaction every time, also when nothing matches: TORVIK.BAK always ends up holding
  // the list as it was before.
  LockFlagList();
  CheckIo(CompactFlagList(KeepOtherUsers, &nameToClear));
  UnlockFlagList();
}
