#include "door/board_list_notice.h"

#include "door/door_state.h"
#include "platform/board_folder.h"
#include "platform/dos_file.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"

void WarnOfBoardWithoutList(const DoorOptions& options) {
  if (options.board.empty() && options.node.empty()) return;
  // A TORVIK.NEW left by a compaction that a kill cut short is rolled forward into the list.
  if (DosFileExists(kFlagListName) || DosFileExists(kFlagListNewName)) return;
  const char* folder = WorkingFolderName();
  ShowWarning({kFlagListName, " not found in ", folder}, kFlagListName,
              {"not found in ", folder,
               "; an empty list is started there (is this the board's folder? --board DIR or "
               "TORVIK_BOARD names it)"});
}
