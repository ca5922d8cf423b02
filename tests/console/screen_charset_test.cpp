// The local screen's characters by locale: UTF-8, an ASCII form, or code page 437 bytes.
#include "shared/console/screen_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Glyph(uint8_t byte, ScreenCharset charset) {
  char out[4];
  // ScreenGlyph fills `out` and returns the length. Both arguments are evaluated before the string
  // constructor copies from `out`, so their order doesn't matter.
  return std::string(out, ScreenGlyph(byte, charset, out));
}

TEST(ScreenCharset, EachFormShowsTheBannerAndTextCharacters) {
  struct Case {
    uint8_t byte;
    std::string utf8, ascii;
  };
  // For example, 0xC4 gives a three-byte line glyph, "-" and the single byte 0xC4 in the three
  // forms, while 0x10 gives ">" both as ASCII and as code page 437.
  const std::vector<Case> cases = {
      {'A', "A", "A"},  {0xD6, "╓", "+"}, {0xB7, "╖", "+"},      {0xC4, "─", "-"},
      {0xCD, "═", "="}, {0xBA, "║", "|"}, {0xB3, "│", "|"},      {0xDB, "█", "#"},
      {0xB0, "░", "#"}, {0xE1, "ß", "b"}, {0x82, "é", "e"},      {0x9A, "Ü", "U"},
      {0x10, "►", ">"}, {0x00, " ", " "}, {0xFF, "\u00A0", " "}, {0x7F, "⌂", "^"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Glyph(c.byte, ScreenCharset::Utf8), c.utf8);
    EXPECT_EQ(Glyph(c.byte, ScreenCharset::Ascii), c.ascii);
    // Code page 437 bytes as they are, the control range and 127 in their ASCII form.
    EXPECT_EQ(Glyph(c.byte, ScreenCharset::Cp437),
              c.byte >= 32 && c.byte != 127 ? std::string(1, static_cast<char>(c.byte)) : c.ascii);
  }
  for (int byte = 0; byte < 256; ++byte) {
    const std::string ascii = Glyph(static_cast<uint8_t>(byte), ScreenCharset::Ascii);
    // Exactly one character per byte keeps the columns aligned, and the assertion stops the test
    // before ascii[0] is judged in a string of another length.
    ASSERT_EQ(ascii.size(), 1u);
    // A byte of 128 or more fails here whether char is signed (below 32) or unsigned (above 126).
    EXPECT_TRUE(ascii[0] >= 32 && ascii[0] < 127) << byte;
  }
}

// Sets the four variables for one case and puts the test's own back afterwards.
class LocaleVariables {
 public:
  // A null argument unsets its variable, while "" sets it to an empty value. The order of `values`
  // must match kNames, since both are indexed by the same i.
  LocaleVariables(const char* charset, const char* all, const char* ctype, const char* lang) {
    const char* values[] = {charset, all, ctype, lang};
    for (int i = 0; i < 4; ++i) {
      const char* old = std::getenv(kNames[i]);
      had_[i] = old != nullptr;
      // Copied before setenv or unsetenv runs, because either may invalidate the pointer that
      // getenv returned.
      if (old) old_[i] = old;
      if (values[i]) {
        setenv(kNames[i], values[i], 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  ~LocaleVariables() {
    for (int i = 0; i < 4; ++i) {
      // had_ tells a variable that was unset from one that was set but empty; old_ is an empty
      // string in both cases.
      if (had_[i]) {
        setenv(kNames[i], old_[i].c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }

 private:
  static constexpr const char* kNames[4] = {"TORVIK_CHARSET", "LC_ALL", "LC_CTYPE", "LANG"};
  bool had_[4] = {};
  std::string old_[4];
};

// Cases with several variables set fix the precedence: LC_ALL "C" beats a UTF-8 LANG, "utf8" in
// the override beats LC_ALL "C", and the unknown override "bogus" falls through to LANG.
TEST(ScreenCharset, ChosenByTheOverrideThenTheFirstLocaleVariableSet) {
  struct Case {
    const char *charset, *all, *ctype, *lang;
    ScreenCharset expected;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, "en_US.UTF-8", ScreenCharset::Utf8},
      {nullptr, nullptr, nullptr, "de_DE.utf8", ScreenCharset::Utf8},
      {nullptr, nullptr, nullptr, "C", ScreenCharset::Ascii},
      {nullptr, nullptr, nullptr, nullptr, ScreenCharset::Ascii},
      {nullptr, "C", nullptr, "en_US.UTF-8", ScreenCharset::Ascii},
      {nullptr, nullptr, "C.UTF-8", "C", ScreenCharset::Utf8},
      {nullptr, "", nullptr, "en_GB.ISO-8859-1", ScreenCharset::Ascii},
      {"cp437", nullptr, nullptr, "en_US.UTF-8", ScreenCharset::Cp437},
      {"ASCII", nullptr, nullptr, "en_US.UTF-8", ScreenCharset::Ascii},
      {"utf8", "C", nullptr, nullptr, ScreenCharset::Utf8},
      {"bogus", nullptr, nullptr, "C.UTF-8", ScreenCharset::Utf8},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    // Needs a name: an unnamed temporary would restore the environment before ChooseScreenCharset
    // reads it. It is destroyed at the end of each pass, so no case sees another's values.
    LocaleVariables scoped(c.charset, c.all, c.ctype, c.lang);
    EXPECT_EQ(ChooseScreenCharset(), c.expected);
  }
}

}  // namespace
