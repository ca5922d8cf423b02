/*
 * Decides, record by record, which flags survive clearing one user.
 */
#include "manager/user_flags_match.h"

#include "platform/counted_string.h"

bool KeepOtherUsers(const FlagRecord& record, const void* userName) {
  return !(record.UserName == *static_cast<const CountedString<30>*>(userName));
}
