// Code page 437 and Unicode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The Unicode code point shown for a code page 437 byte; control-range bytes 1-31 and 127 map
// to their code page 437 glyphs (☺, ♥, ...), byte 0 to a blank.
char32_t Cp437ToUnicode(uint8_t byte);
// Writes the UTF-8 form of a code page 437 byte; returns its length (1 to 3).
size_t Cp437ToUtf8(uint8_t byte, char* out);
// The code page 437 byte for a typed code point, or -1 when there is none.
int UnicodeToCp437(char32_t codePoint);
// Turns UTF-8 text into code page 437 bytes, as typed text becomes keys: ASCII stays itself,
// every other character becomes its code page 437 byte. Writes at most `capacity` bytes and
// returns how many the whole text needs (more than `capacity` when it does not fit), or
// kNotUtf8 when the text is not UTF-8, or kNotInCp437 when it holds a character that code page
// 437 lacks.
constexpr int kNotUtf8 = -1;
constexpr int kNotInCp437 = -2;
int Utf8ToCp437(std::string_view text, char* out, int capacity);
