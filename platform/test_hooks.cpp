/*
 * Defines the shared hook pointer, null before any dynamic initialization runs.
 */
#include "platform/test_hooks.h"

const TestHooks* InstalledTestHooks = nullptr;
