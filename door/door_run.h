// The door's run sequence, after the console has started.
#pragma once

// Clears the screen, draws the banner, reads the configuration, sends the opening notices,
// serves the caller's first flag, sends the closing notices, and ends with exit status 0.
[[noreturn]] void RunDoor();
