// The main menu: drawn afresh on every pass, one key read, one command dispatched.
#include <cstdint>

#include "manager/menu_commands.h"
#include "platform/counted_string.h"
#include "shared/console/console.h"

namespace {

void DrawMainMenu() {
  ClearWindow();
  EndLine();
  SetForeground(9);
  SetBackground(7);
  MoveCursor(30, 1);
  WriteText(" - TORVIK Menu - ");
  EndLine();
  EndLine();
  SetForeground(11);
  SetBackground(0);
  WriteText("   <A> Add File Flag to Single User      <C> Clear Single User File Flag");
  EndLine();
  WriteText("   <G> Add File Flag to User Group       <D> Delete ALL File Flags");
  EndLine();
  WriteText("   <L> List Names in a Group File        <V> View All File Flags");
  EndLine();
  WriteText("   <N> Create New Group File List        <P> Purge a Group File List");
  EndLine();
  EndLine();
  WriteText("   <Q> Quit");
  EndLine();
  EndLine();
  WriteText("   Enter Selection [ A C D G L N P V Q ]? ");
}

}  // namespace

void MainMenu() {
  bool quit = false;
  while (!quit) {
    DrawMainMenu();
    // A key without a character code gives 0 here, which selects nothing; its scan code comes
    // as the next key and is dispatched like a typed character (Down arrow 80 is P, PgDn 81 Q).
    switch (UpperCaseCode(GetKey())) {
      case 'A':
        AddUserFlag();
        break;
      case 'C':
        ClearUserFlags();
        break;
      case 'D':
        DeleteAllFlags();
        break;
      case 'G':
        AddGroupFlags();
        break;
      case 'L':
        ListGroupFile();
        break;
      case 'N':
        CreateGroupFile();
        break;
      case 'P':
        PurgeGroupFile();
        break;
      case 'V':
        ViewAllFlags();
        break;
      case 'Q':
        quit = true;
        break;
      default:
        break;
    }
  }
}
