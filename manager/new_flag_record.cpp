#include "manager/new_flag_record.h"

#include "platform/counted_string.h"
#include "platform/dos_file.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_record.h"
#include "shared/screens/prompts.h"

void FillFlagRecord(std::string_view userName, std::string_view fileToSend, uint8_t deleteAnswer) {
  FlagBuffer.UserName.Assign(userName);
  FlagBuffer.FileToSend.Assign(fileToSend);
  FlagBuffer.DeleteFlag.Assign(IsYes(deleteAnswer) ? "YES" : "NO");
}

DosError FileToSendExists(std::string_view upperCasedFileName, bool& exists) {
  // The name is tested as the record will keep it: a longer name that exists is cut to one the
  // door cannot find, and is warned about like any other missing file.
  decltype(FlagRecord::FileToSend) stored;
  stored.Assign(upperCasedFileName);
  DosFile file;
  // Any refusal counts as missing: no such file or directory, read-only, held elsewhere.
  exists = DosOpen(file, stored.View(), DosAccess::ReadWrite) == DosError::Ok;
  return exists ? DosClose(file) : DosError::Ok;
}
