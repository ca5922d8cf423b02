#include "door/door_state.h"

std::string_view BoardFolder;
std::string_view NodeFolder;
std::string_view DropFileOption;
std::string_view PacketOption;
std::string_view PortOption;
bool CallerByRealName = false;
CountedString<40> CallerName;
CountedString<40> PacketName;
bool PacketNameWhole = false;
bool PacketFromOption = false;
CountedString<255> PacketPath;
CountedString<4> PortName;
CountedString<255> PortTarget;
CountedString<255> DropFilePath;
CallerLine CallerChannel = CallerLine::Port;
int CallerSocket = -1;
TextFile PortFile;
