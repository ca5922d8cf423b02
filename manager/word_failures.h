// How a command word reports what goes wrong: one line on standard error, "flagmgr: " and what
// it is about, instead of the menu's run-time error report, and never a half-done append.
#pragma once

#include <cstdint>
#include <string_view>

// The exit statuses of a command word.
constexpr int kWordDone = 0;
constexpr int kWordRefused = 1;      // a refusal, or a failure of a file
constexpr int kWordBadLine = 2;      // an unknown word, a missing or bad argument
constexpr int kWordNoneMatched = 3;  // clear found no flag of the user

// From here on, an unexpected failure of a file operation (a run-time error) ends the program
// with "flagmgr: FILE: cause" on standard error and status 1; an append under way is cut back
// first. The list's waiting notice goes to standard error too.
void ReportFailuresOnStandardError();

// The file that the next operations work on, named by the report of a failure.
void SetFileInHand(std::string_view dosName);

// "flagmgr: ", the pieces one after another, a line end, on standard error; returns `status`.
int Complain(int status, std::string_view a, std::string_view b = {}, std::string_view c = {},
             std::string_view d = {});

// The cause of a failed file operation in a few words (platform/dos_failure_words.h): what the
// file is when it is no regular file, "read-only" or "access denied (mode 000)" for an access
// refused, or the meaning of the DOS code.
std::string_view FailureCause(int code, std::string_view dosName);
