// The settings of the environment that the programs read without a word when they cannot take
// a value: flagmgr names each such value once, at its start, and goes on as before.
#pragma once

// Writes one line on standard error for each setting flagmgr reads (shared/settings: today
// TORVIK_WRITE_TIMEOUT, TORVIK_CONSOLE and TORVIK_CHARSET have values to refuse) that is set to
// a value the programs do not take, for example
// `flagmgr: TORVIK_CHARSET: "latin1" is none of utf8, ascii or cp437; ignored`. What each value
// does is left as it is: an ignored value leaves the setting as if it were unset.
void WarnOfSettingsNotTaken();
