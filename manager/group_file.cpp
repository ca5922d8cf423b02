// Reading the group file a command has open.
#include "manager/group_file.h"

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

void CloseGroupFile() {
  CheckIo(TextClose(GroupFile));
}
