// Prompts both programs share.
#pragma once

#include <cstdint>

// Line end, "Press Any Key to Continue. . .", line end, one key (dropped).
void PausePrompt();
// A question answered with one key: GetKey, then EndLine; returns the key.
uint8_t AskKey();
// True when the key is y or Y.
bool IsYes(uint8_t key);
// What a program shows on its local screen while it waits for the flag list's lock, on a line
// of its own (a line end first when the cursor stands after text); the screen is brought up to date
// at once, since no key is awaited.
void ShowFlagListWait();
