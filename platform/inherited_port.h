// A COM port on a descriptor the program inherited: "/dev/fd/N" as the device of a port.
//
// A socket cannot be opened by its path, and a pipe opened by path is a new reader or writer
// of its own; duplicating descriptor N reaches what the program was handed in every case, be
// it a socket, a pipe, a pty or a serial line.
//
// "/dev/stdout" (and "/dev/fd/1") means the standard output the door was started with. The
// door's children write their standard output into the local screen, so for them that name
// would mean the screen: at start-up the door keeps a copy of its standard output on a
// descriptor that its children inherit and points the port's variable at that copy.
#pragma once

#include <cstddef>

// The descriptor number N of a device host "/dev/fd/N", or -1 for any other host.
int InheritedDescriptor(const char* host);

// Duplicates descriptor `fd` (close-on-exec) as an opened port; returns the new descriptor,
// or -1 with errno set.
int DuplicateInheritedPort(int fd);

// For each TORVIK_COM1..4 that names the program's own standard output ("/dev/stdout" or
// "/dev/fd/1") or standard error ("/dev/stderr" or "/dev/fd/2"): a copy of that stream is kept
// open for the children, and the variable is set to "/dev/fd/N" of that copy. Called once, at
// start-up, before anything is run.
void KeepStandardOutputForPorts();
