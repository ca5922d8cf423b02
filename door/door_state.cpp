/*
 * Defines program-wide option values; the views start empty and own no text.
 */
#include "door/door_state.h"

std::string_view BoardFolder;
std::string_view NodeFolder;
std::string_view DropFileOption;
std::string_view PacketOption;
std::string_view PortOption;
bool CallerByRealName = false;
