// A caller's port that is a TCP listener of the BBS: "tcp:HOST:PORT" as the device of a COM
// port. The door connects once per run and hands the connection on as an inherited descriptor.
#pragma once

#include <string_view>

// True when `host` has the form "tcp:..." (whether or not the rest is a valid address).
bool IsTcpPortName(std::string_view host);

// Checks "tcp:HOST:PORT": HOST a numeric IPv4 address, a bracketed or plain IPv6 address, or
// "localhost"; PORT 1 to 65535. No name service is asked (it would allocate and may hang).
bool ValidTcpPortName(std::string_view host);

// Connects to "tcp:HOST:PORT", waiting at most `timeoutMs`; returns the connected socket
// (blocking, inherited by children) or -1 with errno set.
int ConnectTcpPort(std::string_view host, int timeoutMs);
