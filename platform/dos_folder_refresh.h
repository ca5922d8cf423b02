// Fresh names and fresh contents from a file server. A network file system client keeps what
// it last learnt of a folder (which file each name stands for) for up to half a minute; a
// rename made meanwhile on another machine is not seen, and an open by a name then reaches
// the file the name stood for before. An SMB client also keeps a file's bytes and size while
// the server lets it (a lease), and keeps a closed file open on the server for a moment to use
// again. The flag list's programs call DosRefreshWorkingDirectory once they hold the list's
// lock, and the file layer calls DosForgetCachedCopy on every file it opens, so that every name
// they use and every byte they read under the lock is what the server holds now.
#pragma once

#include "platform/dos_error.h"

// Asks for the working directory's attributes from the disk or the server, past any cached
// copy: a client that then sees the folder changed forgets the names it remembered in it, and
// the next look-up of each asks the server. A local file system answers from memory; nothing
// is written. Returns Ok or the DOS code of the failed look.
[[nodiscard]] DosError DosRefreshWorkingDirectory();

// Asks the disk or the server what `host` names now, past what the client remembers of the
// name: for a file about to be created under it. An SMB client keeps a name it saw in a
// directory listing for the file the name stood for then, and asks the server nothing about a
// name whose file it holds under a lease (open here): after another machine renamed TORVIK.NEW
// over TORVIK.LST, the TORVIK.NEW this machine had listed is the list it now has open, and a
// create of TORVIK.NEW is sent as an open of that name with the open list's lease, which the
// server refuses (a lease belongs to one file) with EINVAL. Asked this way, the client looks
// the name up anew at its next use. A local file system answers from memory. Nothing is
// reported: a name that is not there is what a create expects.
void DosRefreshName(const char* host);

// Where an open file lies: a local file system, an NFS share or an SMB share (by the magic
// numbers of <linux/magic.h> and of the cifs client).
enum class DosShareKind { Local, Nfs, Smb };
[[nodiscard]] DosShareKind DosShareKindOf(int fd);
// The same for the working directory.
[[nodiscard]] DosShareKind DosShareKindOfWorkingDirectory();

// On an SMB share: makes the client drop what it holds of the open file `fd` (its cached
// bytes, and the lease that let it keep them and the file's size) and read and write it at the
// server from now on, and close it at the server when it is closed. Elsewhere nothing happens.
// `readable`: the file is open for reading. Nothing is reported: a client that cannot do it
// keeps its usual behaviour. Returns whether the file lies on an SMB share.
bool DosForgetCachedCopy(int fd, bool readable);
