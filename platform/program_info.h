// --help and --version, answered before anything else starts: no file is touched, no terminal
// is taken over, and the program ends with status 0. Every other argument is left to the
// program, which ignores it, since a BBS passes arguments of its own.
#pragma once

enum class InfoRequest { None, Help, Version };

// What the first argument asks for: --help or -h, --version, or nothing of these.
InfoRequest FindInfoRequest(int argc, char** argv);

// The version line, "PROGRAM (TORVIK) VERSION".
void PrintVersion(const char* program);

// Where the README stands once installed.
const char* InstalledReadme();

// When the first argument is --help, -h or --version: prints `usage` or the version line on
// standard output and ends with status 0. Otherwise returns.
void AnswerInfoRequest(int argc, char** argv, const char* program, const char* usage);
