// Reading a line of a text file into a counted string.
#pragma once

#include <cstdint>

#include "platform/counted_string.h"
#include "platform/text_file.h"

// Reads at most Capacity characters of the next line; the rest of the line is skipped. After
// the end of the text the line is empty. Returns the code of the read.
template <int Capacity>
[[nodiscard]] DosError ReadTextLine(TextFile& file, CountedString<Capacity>& line) {
  int length = 0;
  const DosError code = TextReadLine(file, line.chars, Capacity, &length);
  line.length = static_cast<uint8_t>(length);
  return code;
}
