// A board shared by a group (the BBS as one user, the sysop as another, one group, a setgid
// folder): a file put in another's place must stay as open to the group as the one it
// replaces, or the other user's next change is refused. Files made new take the folder's
// group as the system gives it (a setgid folder gives its own) and the mode the umask leaves.
#pragma once

#include <string_view>

#include "platform/dos_file.h"

// Gives the open `file` the permission bits and the group of the file `modelDosName` names
// (and its owner, where this user may: root). As far as the system lets this user: a group
// this user is not in stays the file's own. Nothing is reported: the file serves this user
// either way, and a missing model leaves it as it was made.
void DosTakeModeAndGroup(const DosFile& file, std::string_view modelDosName);
