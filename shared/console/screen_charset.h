// How the local screen's code page 437 characters reach the terminal.
//
// A UTF-8 terminal gets each character's Unicode form. Any other locale gets an ASCII form
// that shows correctly everywhere: lines of the boxes as '-', '=', '|' and '+', blocks and
// shades as '#', accented letters as their plain letter. A terminal that takes code page 437
// bytes as they are (a PC console font, a BBS terminal program) gets the bytes themselves.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ScreenCharset { Utf8, Ascii, Cp437 };

// TORVIK_CHARSET (utf8, ascii or cp437, any case) when set; otherwise the locale, as
// LC_ALL, LC_CTYPE and LANG name it (the first one set): UTF-8 when it names UTF-8, else ASCII.
ScreenCharset ChooseScreenCharset();
// The one reading of TORVIK_CHARSET: true when `name` names a charset (utf8 or utf-8, ascii,
// cp437, in any case), which it puts in *charset; false for any other name, which leaves the
// choice to the locale.
[[nodiscard]] bool ScreenCharsetNamed(const char* name, ScreenCharset* charset);

// The bytes that show code page 437 byte `byte` in `charset`; returns their number (1 to 3).
size_t ScreenGlyph(uint8_t byte, ScreenCharset charset, char* out);
