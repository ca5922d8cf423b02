// Code page 437 bytes as the screen shows them, and typed characters back to bytes.
#include "shared/console/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(uint8_t byte) {
  char out[4];
  size_t n = Cp437ToUtf8(byte, out);
  return std::string(out, n);
}

TEST(Cp437, BytesShowAsTheirGlyphs) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x03, "\u2665"}, {0x07, "\u2022"}, {0x0D, "\u266A"},
      {0x1B, "\u2190"}, {0x41, "A"},      {0x7F, "\u2302"}, {0x82, "\u00E9"}, {0xBA, "\u2551"},
      {0xC4, "\u2500"}, {0xD6, "\u2553"}, {0xB7, "\u2556"}, {0xD3, "\u2559"}, {0xBD, "\u255C"},
      {0xE1, "\u00DF"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8(c.byte), c.utf8) << "byte " << int{c.byte};
}

TEST(Cp437, EveryGlyphTypedGivesItsByteBack) {
  // Also proves the table holds no glyph twice.
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte);
  }
}

TEST(Cp437, TypedCharactersWithoutAByteAreRefused) {
  EXPECT_EQ(UnicodeToCp437(U'\u00E9'), 0x82);
  EXPECT_EQ(UnicodeToCp437(U'q'), 'q');
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), -1);
}

}  // namespace
