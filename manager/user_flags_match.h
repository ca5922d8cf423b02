// Which records are one user's flags: those C removes, and those `list USER` and `clear USER`
// name.
#pragma once

#include "shared/flaglist/flag_record.h"

// C's keep rule: keeps every record whose UserName differs, byte for byte, from `userName`, a
// CountedString<30> (the name C was given, upper-cased and cut to 30).
bool KeepOtherUsers(const FlagRecord& record, const void* userName);
