/*
 * Picks the folder to work in, makes it the process's working directory with chdir, and answers
 * failures with fixed words that nobody has to free.
 */
#include "platform/board_folder.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

const char* BoardFolderSetting(const char* option) {
  if (option != nullptr) return option;
  const char* value = std::getenv(kBoardVariable);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

const char* EnterBoardFolder(const char* folder) {
  if (chdir(folder) == 0) return nullptr;
  switch (errno) {
    case ENOENT:
      return "not found";
    case ENOTDIR:
      return "not a folder";
    case EACCES:
    case EPERM:
      return "access denied (this user may not enter it)";
    default:
      return "cannot be entered";
  }
}

// Each call writes into the same static buffer, so a pointer kept from an earlier call shows the
// newer folder.
const char* WorkingFolderName() {
  static char name[PATH_MAX];  // kept out of the stack; getcwd into a buffer allocates nothing
  return getcwd(name, sizeof name) != nullptr ? name : ".";
}
