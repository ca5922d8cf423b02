#include "shared/console/screen_charset.h"

#include <strings.h>

#include <cstdlib>

#include "shared/console/cp437.h"

namespace {

// The program never sets a locale, so these compare the letters a-z and A-Z only.
bool SameLetters(const char* a, const char* b) {
  return strcasecmp(a, b) == 0;
}

// "UTF-8" or "utf8" anywhere in a locale name, in any case.
bool NamesUtf8(const char* locale) {
  for (const char* at = locale; *at; ++at) {
    if (strncasecmp(at, "utf-8", 5) == 0 || strncasecmp(at, "utf8", 4) == 0) return true;
  }
  return false;
}

// The ASCII form of bytes 128 to 255: letters without their accents, box lines and corners,
// blocks and shades, and the nearest sign for the rest.
constexpr char kAsciiHigh[129] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80-9F
    "aiounNao?--24!<>###|++++++|+++++"   // A0-BF
    "++++-++++++++=+++++++++++++#####"   // C0-DF
    "abGpSsutFTOd8fen=+><()/=o..Vn2# ";  // E0-FF

// The control range shows arrows and signs on a PC; their nearest ASCII.
constexpr char kAsciiLow[33] = " @@*****ooo?\?!!*><|!PS_|^v><L-^v";

char AsciiOf(uint8_t byte) {
  if (byte >= 128) return kAsciiHigh[byte - 128];
  if (byte < 32) return kAsciiLow[byte];
  if (byte == 127) return '^';
  return static_cast<char>(byte);
}

}  // namespace

bool ScreenCharsetNamed(const char* name, ScreenCharset* charset) {
  if (SameLetters(name, "cp437")) {
    *charset = ScreenCharset::Cp437;
  } else if (SameLetters(name, "ascii")) {
    *charset = ScreenCharset::Ascii;
  } else if (SameLetters(name, "utf8") || SameLetters(name, "utf-8")) {
    *charset = ScreenCharset::Utf8;
  } else {
    return false;
  }
  return true;
}

ScreenCharset ChooseScreenCharset() {
  ScreenCharset named = ScreenCharset::Ascii;
  if (const char* chosen = std::getenv("TORVIK_CHARSET");
      chosen && *chosen && ScreenCharsetNamed(chosen, &named)) {
    return named;
  }
  constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : kLocaleVariables) {
    const char* locale = std::getenv(variable);
    if (locale && *locale) return NamesUtf8(locale) ? ScreenCharset::Utf8 : ScreenCharset::Ascii;
  }
  return ScreenCharset::Ascii;  // no locale at all is the C locale
}

size_t ScreenGlyph(uint8_t byte, ScreenCharset charset, char* out) {
  switch (charset) {
    case ScreenCharset::Utf8:
      return Cp437ToUtf8(byte, out);
    case ScreenCharset::Cp437:
      // The bytes as they are; only the control range and 127 (DEL, which a terminal takes
      // without moving on) would act on the terminal.
      out[0] = byte >= 32 && byte != 127 ? static_cast<char>(byte) : AsciiOf(byte);
      return 1;
    case ScreenCharset::Ascii:
      break;
  }
  out[0] = AsciiOf(byte);
  return 1;
}
