// The folders of a packet named by --packet, made when missing: a board that makes a fresh
// node folder per call has no QWK folder in it, and a packet per caller needs one.
#pragma once

#include <string_view>

#include "door/door_state.h"
#include "platform/dos_path.h"

// Walks the folders of `packetName` (a --packet name, relative to the node's folder) one by
// one, inside the node's folder only: never the node's folder itself nor anything above it, so
// an absolute name, a drive or a ".." makes nothing (false). With `make`, each missing folder
// is created; otherwise `*missing` counts them. `deepest` is the deepest folder that is there.
bool WalkPacketFolders(const DoorOptions& options, std::string_view packetName, bool make,
                       int* missing, char (&deepest)[kHostPathMax]);

// Before the packet lock of a delivery: the folders of a --packet name that are missing.
// Nothing is reported here: a folder that cannot be made fails the archiver, which says so.
void MakePacketFolder(const DoorRun& run);
