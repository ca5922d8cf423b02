// The notice both programs show while they wait for the flag list's lock. Each program hands
// it to the flag list as its waiting notice; the flag list knows nothing of screens.
#pragma once

// Shows "Waiting for TORVIK.LST: another program is using it. . ." on the local screen, on a
// line of its own (a line end first when the cursor stands after text), and brings the screen
// up to date at once, since no key is awaited. It is a warning like any other: when no
// terminal shows the screen and the program asked for copies, standard error gets
// "PROGRAM: TORVIK.LST: in use; waiting for it".
void ShowFlagListWait();
