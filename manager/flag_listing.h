// Flags written for scripts on standard output: the text as UTF-8 from code page 437, either one
// flag a line (user, delete flag, file, tab-separated) or a JSON array of objects.
#pragma once

#include "shared/flaglist/flag_record.h"

enum class FlagListing { Lines, Json };

void BeginFlagListing(FlagListing form);
void WriteFlagListing(const FlagRecord& record);
// Ends the listing and flushes it; false when standard output could not take it all.
bool EndFlagListing();
