// How a failed expectation shows a DOS code: its number and its name, "5 (AccessDenied)",
// rather than the bytes of an object. Every test that compares codes includes this, so that
// each one prints them alike.
#pragma once

#include <ostream>

#include "platform/dos_error.h"

void PrintTo(DosError code, std::ostream* out);
std::ostream& operator<<(std::ostream& out, DosError code);
