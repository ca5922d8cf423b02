// Serving the caller's first flag: find it, pack its file into the caller's packet, remove the
// caller's flags for that file, and delete the file when that was asked.
#pragma once

// Sets ServedFile and DeleteAfterSending from the caller's first flag that names a file, shows
// what it found, sends the File Flag Found notice and calls SendServedFile.
void FindCallerFlag();
// Checks that ServedFile opens, has the archiver add it to the packet, clears the flags and
// logs the delivery. A file that does not open ends the run after its flags are cleared; a
// failed archiver keeps every flag and logs nothing.
void SendServedFile();
// Removes every record of the caller that names ServedFile, then deletes the file when it was
// asked, it was sent, and no other record still names it.
void ClearServedFlag();
