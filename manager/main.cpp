// flagmgr: the operator's menu for the flag list and the group files, or with a command word
// one job on the list for a script.
#include "manager/command_words.h"
#include "manager/manager_arguments.h"
#include "manager/menu_commands.h"
#include "manager/setting_warnings.h"
#include "manager/word_failures.h"
#include "platform/board_folder.h"
#include "platform/dos_file.h"
#include "platform/program_end.h"
#include "shared/console/console.h"
#include "shared/console/console_io.h"
#include "shared/console/screen_render.h"
#include "shared/console/screen_warning.h"
#include "shared/flaglist/flag_list.h"
#include "shared/flaglist/flag_list_lock.h"
#include "shared/screens/banner.h"
#include "shared/screens/flag_list_wait.h"

namespace {

// q, Esc or Ctrl-C at a terminal too small for the menu: an orderly end, as Q's, with the
// terminal restored.
void LeaveAtSizeNotice() {
  EndProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  AnswerManagerArguments(argc, argv);
  SendWarningsToSystemLog("flagmgr");
  // The board's folder, entered before anything is looked up: the menu and every word work in it.
  if (const char* board = BoardFolderSetting(nullptr)) {
    if (const char* why = EnterBoardFolder(board)) {
      EndProgram(Complain(kWordRefused, kBoardVariable, "=", board, ": the board folder: ", why));
    }
  }
  WarnOfSettingsNotTaken();
  CatchFileSizeLimit();
  // Before any word or key, so that nothing works on a list that would split the boards.
  if (FlagListIsLinked()) {
    EndProgram(Complain(kWordRefused, kFlagListLinkedText));
  }
  // With a command word flagmgr does one job on the list for a script, without a screen.
  if (argc > 1) EndProgram(RunCommandWord(argc, argv));
  SetRenderRequiresFullSize(true);  // below 80 x 25 the menu's prompt would be off the screen
  SetSizeNoticeLeave(LeaveAtSizeNotice);
  ConsoleStartUp();
  // The menu is for a person at a screen; without one nothing could ever be typed.
  if (!ConsoleIoHasTerminal()) {
    EndProgram(Complain(kWordRefused,
                        "needs a terminal: none could be opened, or TORVIK_CONSOLE=none is set"));
  }
  ClearWindow();
  DrawBanner();
  // Everything below the banner happens in the menu window; the banner stays for the whole run.
  SetWindow(1, 7, 80, 23);
  ClearWindow();  // the banner leaves light cyan on black
  SetForeground(11);
  SetFlagListWaitNotice(ShowFlagListWait);
  SetFlagListWaitCheck(CheckConsoleBreak);
  MainMenu();
  ClearWindow();
  EndProgram(0);
}
