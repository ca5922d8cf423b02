// The command words add, add-group, list and clear: the menu's A, G, V and C for scripts, by
// the menu's own rules (the same upper-casing and cutting, the same existence test, group file
// reading and keep rule), under the list's lock, with every problem told on standard error.
#include "manager/command_words.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "manager/flag_append.h"
#include "manager/flag_listing.h"
#include "manager/group_file.h"
#include "manager/group_prompt.h"
#include "manager/new_flag_record.h"
#include "manager/user_flags_match.h"
#include "manager/word_failures.h"
#include "manager/word_list_access.h"
#include "platform/board_folder.h"
#include "platform/counted_string.h"
#include "platform/dos_file.h"
#include "platform/text_file.h"
#include "shared/console/cp437.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"

namespace {

enum Option : unsigned { kDeleteOption = 1, kForceOption = 2, kJsonOption = 4 };

// A command line taken apart: the word, its arguments in order, and its options.
struct WordLine {
  const char* word = nullptr;
  const char* args[2] = {};
  int count = 0;
  unsigned options = 0;
};

// The longest line the menu reads for a name or a file; a longer argument is refused rather
// than cut where nobody sees it.
constexpr int kLongestArgument = 40;

bool HoldsControlCode(std::string_view text) {
  for (const char ch : text) {
    if (static_cast<uint8_t>(ch) < 32 || ch == 127) return true;
  }
  return false;
}

// An argument as the menu would hold it typed: code page 437, at most 40 characters. A name
// to be `stored` must not become a control code; one only looked for may, since a group
// file's line can hold one and `list` shows it as its glyph.
bool TakeText(const WordLine& line, int index, const char* what, CountedString<40>& text,
              bool stored) {
  char bytes[kLongestArgument];
  const char* arg = line.args[index];
  const int length = Utf8ToCp437(arg, bytes, kLongestArgument);
  if (length == kNotUtf8) {
    Complain(kWordBadLine, line.word, ": the ", what, " is not UTF-8 text");
    return false;
  }
  // The menu cannot type a control character, and a stored one garbles the rows of V.
  if (HoldsControlCode(arg)) {
    Complain(kWordBadLine, line.word, ": the ", what, " holds a control character");
    return false;
  }
  if (length < 0) {
    Complain(kWordBadLine, line.word, ": the ", what, " holds a character code page 437 lacks");
    return false;
  }
  if (length > kLongestArgument) {
    Complain(kWordBadLine, line.word, ": the ", what, " is longer than 40 characters");
    return false;
  }
  // The glyphs code page 437 shows for control codes (a note for 13, a ring for 10) would be
  // stored as those codes, which no program can then use as a name.
  if (stored && HoldsControlCode(std::string_view(bytes, static_cast<size_t>(length)))) {
    Complain(kWordBadLine, line.word, ": the ", what,
             " holds a character that would be stored as a control code");
    return false;
  }
  text.Assign(std::string_view(bytes, static_cast<size_t>(length)));
  text.UpperCase();
  return true;
}

bool NotEmpty(const WordLine& line, const CountedString<40>& text, const char* what) {
  if (text.Empty()) Complain(kWordBadLine, line.word, ": the ", what, " is empty");
  return !text.Empty();
}

// The existence test on the file name as it will be stored; --force flags it all the same.
// A file that is there but does not open for reading and writing (read-only, a folder) is
// told apart from one that is missing, so that the script's author looks for the right fault.
bool FileFoundOrForced(const WordLine& line, std::string_view storedName) {
  if ((line.options & kForceOption) != 0) return true;
  bool exists = false;
  if (ReportedFailure(FileToSendExists(storedName, exists), storedName)) return false;
  if (exists) return true;
  const char* why =
      DosFileExists(storedName) ? " can't be opened for reading and writing" : " can't be found";
  Complain(kWordRefused, storedName, why, "; --force flags it anyway");
  return false;
}

uint8_t DeleteAnswer(const WordLine& line) {
  return (line.options & kDeleteOption) != 0 ? 'y' : 'n';
}

int AddWord(const WordLine& line) {
  CountedString<40> userName, fileToSend;
  if (!TakeText(line, 0, "user name", userName, true) || !NotEmpty(line, userName, "user name") ||
      !TakeText(line, 1, "file name", fileToSend, true) ||
      !NotEmpty(line, fileToSend, "file name")) {
    return kWordBadLine;
  }
  CountedString<35> storedName;
  storedName.Assign(fileToSend);
  if (!FileFoundOrForced(line, storedName.View())) return kWordRefused;
  FillFlagRecord(userName.View(), fileToSend.View(), DeleteAnswer(line));
  return AppendFlagBuffer() ? kWordDone : kWordRefused;
}

// The group file's lines, counted as add-group will flag them. A line holding a lone line
// feed is flagged as it stands, as G would (one name that no caller has), with a warning.
// -1 after a report of a failed read.
int CountGroupLinesWarning(const CountedString<10>& groupName) {
  GroupLineCount count;
  if (ReportedFailure(CountGroupLines(INT_MAX, count), groupName.View())) return -1;
  if (count.firstLoneLineFeed != 0) {
    char lineNumber[16];
    std::snprintf(lineNumber, sizeof lineNumber, "%d", count.firstLoneLineFeed);
    Complain(kWordDone, groupName.View(), ": warning: line ", lineNumber,
             " holds a line feed without a carriage return and is flagged as one name; "
             "a group file's lines end with CR LF (sed -i 's/$/\\r/' converts it)");
  }
  return count.lines;
}

// One record for each of the group file's next `lines` lines, into the addition under way; false
// after a report, the addition given up (the list as it was) and its lock let go.
bool AddGroupLines(const CountedString<10>& groupName, int lines, std::string_view path,
                   uint8_t deleteAnswer) {
  bool ended = false;
  for (int i = 0; i < lines; ++i) {
    DosError code = GroupFileEnded(ended);
    if (code == DosError::Ok && ended) break;
    if (code == DosError::Ok) code = FillNextGroupFlag(path, deleteAnswer);
    if (ReportedFailure(code, groupName.View())) {
      (void)AbandonFlagListAddition();
      (void)UnlockFlagList();
      return false;
    }
    if (!AddToList()) return false;
  }
  return true;
}

int AddGroupWord(const WordLine& line) {
  const std::string_view group = line.args[0];
  if (group.size() != 1 || group[0] < '1' || group[0] > '5') {
    return Complain(kWordBadLine, line.word, ": the group is a digit from 1 to 5, not \"", group,
                    "\"");
  }
  CountedString<40> path;
  if (!TakeText(line, 1, "file name", path, true) || !NotEmpty(line, path, "file name")) {
    return kWordBadLine;
  }
  const CountedString<10> groupName = GroupFileName(group[0]);
  if (ReportedFailure(TextOpenRead(GroupFile, groupName.View()), groupName.View())) {
    return kWordRefused;
  }
  // Counted first, so that a group that does not fit is refused whole.
  const int lines = CountGroupLinesWarning(groupName);
  const DosError closed = CloseGroupFile();
  if (lines < 0 || ReportedFailure(closed, groupName.View())) return kWordRefused;
  CountedString<35> storedName;
  storedName.Assign(path);
  if (!FileFoundOrForced(line, storedName.View())) return kWordRefused;
  if (lines == 0) return kWordDone;

  // The group goes in whole, in one step: a kill or a power cut midway leaves the list as it
  // was, not with the first lines of the group, which a second run would flag again.
  if (ReportedFailure(TextOpenRead(GroupFile, groupName.View()), groupName.View())) {
    return kWordRefused;
  }
  if (!OpenListToAdd(lines)) {
    (void)CloseGroupFile();
    return kWordRefused;
  }
  const bool added = AddGroupLines(groupName, lines, path.View(), DeleteAnswer(line));
  const DosError groupClosed = CloseGroupFile();
  if (!added || !EndListAddition()) return kWordRefused;
  return ReportedFailure(groupClosed, groupName.View()) ? kWordRefused : kWordDone;
}

int ListWord(const WordLine& line) {
  const bool oneUser = line.count == 1;
  CountedString<30> nameToList;
  if (oneUser) {
    // The user's flags are those C would remove: the same name, cut and compared the same way.
    CountedString<40> userName;
    if (!TakeText(line, 0, "user name", userName, false) ||
        !NotEmpty(line, userName, "user name")) {
      return kWordBadLine;
    }
    nameToList.Assign(userName);
  }
  const NameLook found = ListFound();
  if (found == NameLook::Failed) return kWordRefused;
  const bool noList = found == NameLook::Missing;
  const std::optional<int> count = noList ? 0 : OpenListToRead();
  if (!count) return kWordRefused;
  BeginFlagListing((line.options & kJsonOption) != 0 ? FlagListing::Json : FlagListing::Lines);
  for (int i = 0; i < *count; ++i) {
    if (const DosError code = ReadFlag(); code != DosError::Ok) {
      (void)CloseFlagList();
      ReportFailure(code, kFlagListName);
      return kWordRefused;
    }
    if (!oneUser || !KeepOtherUsers(FlagBuffer, &nameToList)) WriteFlagListing(FlagBuffer);
  }
  if (!noList && ReportedFailure(CloseFlagList(), kFlagListName)) return kWordRefused;
  if (!EndFlagListing()) return Complain(kWordRefused, "standard output: write error");
  return kWordDone;
}

// The user clear removes the flags of, and how many it removed, counted by its keep rule.
struct UserToClear {
  CountedString<30> name;
  mutable int cleared = 0;
};

bool KeepOtherUsersCounting(const FlagRecord& record, const void* context) {
  const auto* user = static_cast<const UserToClear*>(context);
  const bool keep = KeepOtherUsers(record, &user->name);
  if (!keep) ++user->cleared;
  return keep;
}

int ClearWord(const WordLine& line) {
  CountedString<40> userName;
  if (!TakeText(line, 0, "user name", userName, false) || !NotEmpty(line, userName, "user name")) {
    return kWordBadLine;
  }
  UserToClear user;
  user.name.Assign(userName);  // cut to 30, as C's line is
  // The count is looked at first: past 32767 records a compaction would copy none of them.
  if (!OpenListUnderLock({kFlagListName, kFlagListNewName, kFlagListBackupName})) {
    return kWordRefused;
  }
  // The list is compacted all the same, as C does, so TORVIK.BAK holds the list as it was.
  DosError code = CloseFlagList();
  if (code == DosError::Ok) code = CompactFlagList(KeepOtherUsersCounting, &user);
  const DosError unlocked = UnlockFlagList();
  if (ReportedFailure(code, kFlagListName) || ReportedFailure(unlocked, kFlagListLockName)) {
    return kWordRefused;
  }
  if (user.cleared > 0) return kWordDone;
  // A script that clears a user after a delivery can tell "nothing was there" from a clear.
  return Complain(kWordNoneMatched, line.args[0], ": no flag to clear");
}

struct CommandWord {
  const char* word;
  int fewest, most;  // arguments
  unsigned options;
  const char* synopsis;
  int (*run)(const WordLine& line);
};

const CommandWord kWords[] = {
    {"add", 2, 2, kDeleteOption | kForceOption, "add USER FILE [--delete] [--force]", AddWord},
    {"add-group", 2, 2, kDeleteOption | kForceOption, "add-group N FILE [--delete] [--force]",
     AddGroupWord},
    {"list", 0, 1, kJsonOption, "list [USER] [--json]", ListWord},
    {"clear", 1, 1, 0, "clear USER", ClearWord},
};

unsigned OptionNamed(std::string_view name) {
  if (name == "--delete") return kDeleteOption;
  if (name == "--force") return kForceOption;
  if (name == "--json") return kJsonOption;
  return 0;
}

// Options anywhere after the word; "--" makes every later argument an argument.
int ParseWordLine(const CommandWord& word, int argc, char** argv, WordLine& line) {
  line.word = word.word;
  bool optionsEnded = false;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.starts_with("--")) {
      const unsigned option = OptionNamed(arg);
      if ((option & word.options) == 0) {
        return Complain(kWordBadLine, word.word, ": unknown option \"", arg, "\"");
      }
      line.options |= option;
    } else if (line.count == word.most) {
      return Complain(kWordBadLine, word.word, ": too many arguments; usage: flagmgr ",
                      word.synopsis);
    } else {
      line.args[line.count++] = argv[i];
    }
  }
  if (line.count < word.fewest) {
    return Complain(kWordBadLine, word.word, ": missing argument; usage: flagmgr ", word.synopsis);
  }
  return kWordDone;
}

}  // namespace

int RunCommandWord(int argc, char** argv) {
  const std::string_view given = argc > 1 ? argv[1] : "";
  for (const CommandWord& word : kWords) {
    if (given != word.word) continue;
    WordLine line;
    if (ParseWordLine(word, argc, argv, line) != kWordDone) return kWordBadLine;
    NoticeWaitsOnStandardError();
    const bool listThere = DosFileExists(kFlagListName) || DosFileExists(kFlagListNewName);
    const int status = word.run(line);
    // A list started in the home folder, say, would never reach the door: the folder is named.
    if (!listThere && DosFileExists(kFlagListName)) {
      // Told as a refusal is, so that it reaches the system log too; the status stays.
      Complain(kWordRefused, kFlagListName, ": not found in ", WorkingFolderName(),
               "; a new list was started there (is this the board's folder? cd there or set "
               "TORVIK_BOARD)");
    }
    return status;
  }
  // Boards start flagmgr without arguments, so an unknown word is a mistake in a script.
  return Complain(kWordBadLine, "unknown command word \"", given, "\"; flagmgr --help lists them");
}
