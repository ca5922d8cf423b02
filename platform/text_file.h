// DOS text files: lines end at CR (an LF right after it belongs to the end), a lone LF is an
// ordinary character (unless a reader asks for LF line ends too), Ctrl-Z or the physical end
// ends the text, and reads after the end give empty lines without failure. Text is written
// with CR LF. Fixed buffers only.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/dos_file.h"

struct TextFile {
  DosFile file;
  bool writing = false;
  bool ended = false;  // Ctrl-Z or end of file reached while reading
  size_t pos = 0;
  size_t len = 0;
  unsigned char buffer[512];
};

[[nodiscard]] DosError TextOpenRead(TextFile& text, std::string_view dosName);
// Creates (empties) the file, or opens a device, for writing.
[[nodiscard]] DosError TextCreate(TextFile& text, std::string_view dosName);
// Opens an existing file for appending: a Ctrl-Z in its last 128 bytes, and what follows it,
// is cut off first (disk files only). A missing file gives 2.
[[nodiscard]] DosError TextAppend(TextFile& text, std::string_view dosName);
// How a read line ends: at CR alone (with an LF right after it), as DOS writes text, or also at
// a lone LF, for files that Linux programs write with either line end.
enum class TextLineEnds : unsigned char { Cr, CrOrLf };
// Reads at most `capacity` characters of the next line into `out` and skips the rest of that
// line with its line end. *length is the number stored.
[[nodiscard]] DosError TextReadLine(TextFile& text, char* out, int capacity, int* length,
                                    TextLineEnds ends = TextLineEnds::Cr);
// True when the text has ended (Ctrl-Z or end of file) and no character is left.
bool TextAtEnd(TextFile& text, DosError* error);
[[nodiscard]] DosError TextWrite(TextFile& text, std::string_view chars);
[[nodiscard]] DosError TextWriteLineEnd(TextFile& text);
// Writes out what is buffered and flushes the file to the disk; the file stays open.
[[nodiscard]] DosError TextCommit(TextFile& text);
// Flushes what is buffered and closes.
[[nodiscard]] DosError TextClose(TextFile& text);
