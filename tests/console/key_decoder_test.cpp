// Terminal bytes to PC keys.
#include "shared/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys written compactly: a character code as itself, a key without one as "0+scan".
std::string Show(const std::vector<KeyEvent>& keys) {
  std::string shown;
  for (const KeyEvent& key : keys) {
    if (!shown.empty()) shown += " ";
    shown += key.code == 0 ? "0+" + std::to_string(key.scan) : std::to_string(key.code);
  }
  return shown;
}

std::vector<KeyEvent> Feed(KeyDecoder& decoder, const std::string& bytes) {
  KeyEvent out[64];
  size_t n =
      DecodeKeys(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, 64);
  return std::vector<KeyEvent>(out, out + n);
}

std::vector<KeyEvent> Flush(KeyDecoder& decoder) {
  KeyEvent out[4];
  size_t n = FlushKeys(decoder, out, 4);
  return std::vector<KeyEvent>(out, out + n);
}

// Everything `bytes` gives, in one read, the quiet time after it included.
std::string DecodeAll(const std::string& bytes) {
  KeyDecoder decoder;
  std::vector<KeyEvent> keys = Feed(decoder, bytes);
  for (const KeyEvent& key : Flush(decoder)) keys.push_back(key);
  return Show(keys);
}

struct Case {
  const char* bytes;
  const char* keys;
};

TEST(KeyDecoder, TerminalSequencesGivePcKeys) {
  // clang-format off
  const Case cases[] = {
      // xterm normal and application cursor mode
      {"\x1b[A", "0+72"}, {"\x1b[B", "0+80"}, {"\x1b[C", "0+77"}, {"\x1b[D", "0+75"},
      {"\x1b[H", "0+71"}, {"\x1b[F", "0+79"}, {"\x1bOA", "0+72"}, {"\x1bOD", "0+75"},
      {"\x1bOH", "0+71"}, {"\x1bOF", "0+79"},
      // function keys: xterm SS3, VT220 / xterm CSI n ~, Linux console, rxvt
      {"\x1bOP", "0+59"}, {"\x1bOS", "0+62"}, {"\x1b[15~", "0+63"}, {"\x1b[17~", "0+64"},
      {"\x1b[21~", "0+68"}, {"\x1b[23~", "0+133"}, {"\x1b[24~", "0+134"}, {"\x1b[[A", "0+59"},
      {"\x1b[[E", "0+63"}, {"\x1b[11~", "0+59"}, {"\x1b[14~", "0+62"},
      // editing keys: VT220 and rxvt
      {"\x1b[1~", "0+71"}, {"\x1b[2~", "0+82"}, {"\x1b[3~", "0+83"}, {"\x1b[4~", "0+79"},
      {"\x1b[5~", "0+73"}, {"\x1b[6~", "0+81"}, {"\x1b[7~", "0+71"}, {"\x1b[8~", "0+79"},
      // modifiers give the plain key
      {"\x1b[1;5A", "0+72"}, {"\x1b[1;2P", "0+59"}, {"\x1b[3;5~", "0+83"}, {"\x1b[6^", "0+81"},
      {"\x1b[2$", "0+82"}, {"\x1b[a", "0+72"}, {"\x1bO5A", "0+72"}, {"\x1bO1;2Px", "0+59 120"},
      // Alt+letter, either case
      {"\x1bq", "0+16"}, {"\x1bm", "0+50"}, {"\x1b" "A", "0+30"}, {"\x1bz", "0+44"},
      // control characters
      {"\x7f", "8"}, {"\x08", "8"}, {"\r", "13"}, {"\n", "13"}, {"\x03", "3"}, {"\t", "9"},
      {"\x1b[Z", "0+15"},
      // UTF-8 into code page 437; none there: dropped
      {"\xc3\xa9", "130"}, {"\xc3\x9f", "225"}, {"\xe2\x95\x90", "205"}, {"\xe2\x82\xac", ""},
      {"\xf0\x9f\x98\x80", ""}, {"\xe0\x80\xaf", ""}, {"\x80", ""}, {"\xc3" "a", "97"},
      // a lone Esc, decided by the quiet time; Esc before another key
      {"\x1b", "27"}, {"\x1b\x1b[A", "27 0+72"}, {"\x1b\r", "27 13"}, {"\x1bO", "0+24"},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, UnknownSequencesAreDroppedWhole) {
  // clang-format off
  const Case cases[] = {
      {"\x1b[99~x", "120"},                          // no such key
      {"\x1b[?1;2cx", "120"},                        // a device report
      {"\x1b[24;80Rx", "120"},                       // a cursor position report, not F3
      {"\x1b[200~x", "120"},                         // bracketed paste start
      {"\x1bOzx", "120"},                            // unknown SS3 key
      {"\x1b[[Zx", "120"},                           // unknown Linux console key
      {"\x1b" "5x", "120"},                          // Alt with a digit: no key of ours
      {"\x1b[1;2;3;4;5;6;7;8;9;10;11A" "x", "120"},  // longer than any key: swallowed
      {"\x1bO1;2;3;4;5;6;7;8;9;10;11P" "x", "120"},  // the same after SS3
      {"\x1b[12\x03", "3"},                          // broken off by a control character
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeAll(c.bytes), c.keys) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST(KeyDecoder, SeveralKeysInOneRead) {
  EXPECT_EQ(DecodeAll("ab\x1b[B\x1bOPc\x1b[6~\xc3\xa9\r"), "97 98 0+80 0+59 99 0+81 130 13");
}

TEST(KeyDecoder, SequencesSplitAtEveryPointGiveTheSameKeys) {
  const char* sequences[] = {"\x1b[A",  "\x1bOQ",       "\x1b[24~", "\x1b[1;5C",
                             "\x1b[[B", "\xe2\x95\x94", "x\x1b[3~y"};
  for (const std::string whole : sequences) {
    std::string expected = DecodeAll(whole);
    for (size_t split = 1; split < whole.size(); ++split) {
      KeyDecoder decoder;
      std::vector<KeyEvent> keys = Feed(decoder, whole.substr(0, split));
      for (const KeyEvent& key : Feed(decoder, whole.substr(split))) keys.push_back(key);
      EXPECT_EQ(Show(keys), expected) << testing::PrintToString(whole) << " split at " << split;
    }
  }
}

TEST(KeyDecoder, UnfinishedSequenceWaitsUntilTheQuietTime) {
  KeyDecoder decoder;
  EXPECT_EQ(Show(Feed(decoder, "\x1b")), "");
  EXPECT_EQ(Show(Feed(decoder, "[")), "");
  EXPECT_EQ(decoder.pendingLength, 2u);
  EXPECT_EQ(Show(Flush(decoder)), "");  // "ESC [" alone is no key
  EXPECT_EQ(decoder.pendingLength, 0u);
  EXPECT_EQ(Show(Feed(decoder, "a")), "97");  // and nothing of it lingers
}

TEST(KeyDecoder, CtrlBackslashIsBreakAndNoKey) {
  KeyDecoder decoder;
  EXPECT_EQ(Show(Feed(decoder,
                      "a\x1c"
                      "b")),
            "97 98");
  EXPECT_TRUE(decoder.breakSeen);
}

TEST(KeyDecoder, KeysBeyondTheCapacityAreNotWrittenPastIt) {
  KeyDecoder decoder;
  KeyEvent out[3] = {{0, 0}, {0, 0}, {0xEE, 0xEE}};
  EXPECT_EQ(DecodeKeys(decoder, reinterpret_cast<const uint8_t*>("abcd"), 4, out, 2), 2u);
  EXPECT_EQ(out[2].code, 0xEE);
}

}  // namespace
