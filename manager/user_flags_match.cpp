#include "manager/user_flags_match.h"

CountedString<30> NameToClear;

bool KeepOtherUsers(const FlagRecord& record) {
  return !(record.UserName == NameToClear);
}
