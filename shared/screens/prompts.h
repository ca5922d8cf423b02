// Prompts both programs share.
#pragma once

#include <cstdint>

// Line end, "Press Any Key to Continue. . .", line end, one key (dropped).
void PausePrompt();
// A question answered with one key: GetKey, then EndLine; returns the key.
uint8_t AskKey();
// True when the key is y or Y.
bool IsYes(uint8_t key);
