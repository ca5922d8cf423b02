// A new flag as A, G and the words add and add-group make it: the record filled by the menu's
// rules, and the existence test of the file it names.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

// Fills FlagBuffer for one new flag: the name (already upper-cased) cut to 30, the file name
// (already upper-cased) cut to 35, "YES" when the delete answer is y or Y, else "NO".
void FillFlagRecord(std::string_view userName, std::string_view fileToSend, uint8_t deleteAnswer);

// The existence test of a file to send: opens it for reading and writing and closes it again
// at once; `exists` when it opened. Any refusal (missing, read-only, held) counts as missing;
// the code returned is that of the close of a file that opened.
[[nodiscard]] DosError FileToSendExists(std::string_view upperCasedFileName, bool& exists);
