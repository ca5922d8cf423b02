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

// Sets `entry` ("NAME=value", which must live as long as the program) in the environment the
// program and its children see, without touching the heap: an entry of that name is replaced
// in place, a new one goes into a fixed copy of the table. False when that table is full.
bool SetEnvironmentEntry(char* entry);

// When TORVIK_COMn of `portDigit` ('1' to '4') is "tcp:HOST:PORT": connects to it once, waiting
// at most `timeoutMs`, and points the variable at the connection ("/dev/fd/N", inherited by the
// children). A failed connection leaves the variable as it was, so the port does not open.
// False only when a connection was wanted and failed.
bool ConnectTcpPortVariable(char portDigit, int timeoutMs);
