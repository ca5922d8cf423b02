// The flag list's locks dropped for a test that ends a program in-process (the exit hook
// throws), as the end of a real program would drop them.
#pragma once

void DropFlagListLockForTest();
