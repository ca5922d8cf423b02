// How a command word reports what goes wrong: one line on standard error, "flagmgr: " and what
// it is about, instead of the menu's run-time error report. Every file operation of a word
// returns its code, and the word reports the first failure and returns its status.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_error.h"

// The exit statuses of a command word.
constexpr int kWordDone = 0;
constexpr int kWordRefused = 1;      // a refusal, or a failure of a file
constexpr int kWordBadLine = 2;      // an unknown word, a missing or bad argument
constexpr int kWordNoneMatched = 3;  // clear found no flag of the user

// The list's waiting notice goes to standard error from here on.
void NoticeWaitsOnStandardError();

// "flagmgr: ", the pieces one after another, a line end, on standard error; returns `status`,
// the word's exit status (one of the four above).
int Complain(int status, std::string_view a, std::string_view b = {}, std::string_view c = {},
             std::string_view d = {}, std::string_view e = {});

// The cause of a failed file operation in a few words (platform/dos_failure_words.h): what the
// file is when it is no regular file, "read-only" or "access denied (mode 000)" for an access
// refused, or the meaning of the DOS code.
std::string_view FailureCause(DosError code, std::string_view dosName);

// "flagmgr: FILE: cause" on standard error for the failure `code` of an operation on `dosName`.
void ReportFailure(DosError code, std::string_view dosName);
// True, after ReportFailure, when `code` is a failure; false for DosError::Ok.
bool ReportedFailure(DosError code, std::string_view dosName);
