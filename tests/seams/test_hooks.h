// What a test sets through the test hooks (platform/test_hooks.h), which every test build
// installs before main.
#pragma once

#include <cstdint>

// Called instead of exiting when a program ends in-process (it must not return: throw).
// `runError` tells a run-time error from an orderly end. nullptr: the program exits.
using ProgramExitHook = void (*)(int status, bool runError, uint32_t location);
void SetProgramExitHook(ProgramExitHook hook);

// Makes every file count as lying on a network share (true) or as what it is (false), so that
// the waits a share needs run on the local disk too.
void SetNetworkShareForTest(bool onShare);
