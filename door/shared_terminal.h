// A telnet or ssh node where the caller's port is the very terminal of the local screen: the
// screen would overwrite the caller's notices, so it goes nowhere, as with TORVIK_CONSOLE=none.
#pragma once

// Looks at the device PortName stands for; called once PortName is known.
void LeaveScreenWhenPortIsConsole();
