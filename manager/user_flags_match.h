// Which records are one user's flags: those C removes, and those `list USER` and `clear USER`
// name.
#pragma once

#include "platform/counted_string.h"
#include "shared/flaglist/flag_record.h"

// C's keep rule: keeps every record whose UserName differs, byte for byte, from NameToClear
// (the name C was given, upper-cased and cut to 30).
extern CountedString<30> NameToClear;
bool KeepOtherUsers(const FlagRecord& record);
