#include "door/door_state.h"

CountedString<40> CallerName;
CountedString<40> PacketName;
bool PacketNameWhole = false;
CountedString<4> PortName;
CountedString<35> ServedFile;
bool DeleteAfterSending = false;
TextFile PortFile;
