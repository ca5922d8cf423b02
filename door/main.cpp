// flagdoor: run by the BBS for one caller, ahead of the mail door. Takes no arguments and
// works in the current directory.
#include "door/door_run.h"
#include "shared/console.h"

int main() {
  ConsoleStartUp();
  RunDoor();
}
