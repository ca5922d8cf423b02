// The door's warnings and failures on standard error, for a node whose local screen nobody
// sees: unless standard error reaches a caller's port, where the lines would land on the
// caller's screen among the notices.
#pragma once

// Asks for the copies (shared/console/screen_warning.h) when standard error is open and is
// none of the devices of COM1 to COM4, and stops them otherwise: called at the start and again
// once the drop file has set the caller's port.
void CopyWarningsUnlessStandardErrorIsAPort();
