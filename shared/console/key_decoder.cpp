#include "shared/console/key_decoder.h"

#include "shared/console/cp437.h"

namespace {

constexpr uint8_t kEsc = 27;
constexpr size_t kPendingCapacity = sizeof(KeyDecoder{}.pending);

// PC scan codes of the keys that have no character code.
constexpr uint8_t kScanUp = 72, kScanDown = 80, kScanLeft = 75, kScanRight = 77;
constexpr uint8_t kScanHome = 71, kScanEnd = 79, kScanPgUp = 73, kScanPgDn = 81;
constexpr uint8_t kScanIns = 82, kScanDel = 83, kScanF1 = 59, kScanF11 = 133, kScanF12 = 134;
constexpr uint8_t kScanShiftTab = 15, kScanCtrlAt = 3;

// Alt+A .. Alt+Z: the scan code of the letter's key.
constexpr uint8_t kAltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                        49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

struct KeySink {
  KeyEvent* out;
  size_t capacity;
  size_t count;
  void Key(uint8_t code, uint8_t scan) {
    if (count < capacity) out[count++] = KeyEvent{code, scan};
  }
  void Scan(uint8_t scan) { Key(0, scan); }
};

bool IsLetter(uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
bool IsControl(uint8_t b) {
  return b < 0x20 || b == 0x7F;
}

void Clear(KeyDecoder& d) {
  d.pendingLength = 0;
}
void Append(KeyDecoder& d, uint8_t b) {
  if (d.pendingLength < kPendingCapacity) d.pending[d.pendingLength++] = b;
}

// The scan codes of the VT220/rxvt "CSI n ~" keys by n; 0 where n is no key.
// 1 and 7 are Home (VT220 Find, rxvt Home), 4 and 8 End (VT220 Select, rxvt End).
constexpr uint8_t kTildeScan[25] = {
    0,  kScanHome, kScanIns, kScanDel, kScanEnd, kScanPgUp, kScanPgDn, kScanHome, kScanEnd,
    0,  0,         59,       60,       61,       62,        63,        0,         64,
    65, 66,        67,       68,       0,        kScanF11,  kScanF12};

uint8_t TildeKeyScan(int n) {
  return n >= 0 && n < 25 ? kTildeScan[n] : 0;
}

// The scan code of a cursor or function key given by a final letter (CSI or SS3), 0 when
// unknown. rxvt sends shifted cursor keys with lower-case letters; they are the plain keys.
uint8_t LetterKeyScan(uint8_t final) {
  struct LetterKey {
    uint8_t letter, scan;
  };
  constexpr LetterKey kKeys[] = {
      {'A', kScanUp},   {'B', kScanDown},   {'C', kScanRight},  {'D', kScanLeft},  {'a', kScanUp},
      {'b', kScanDown}, {'c', kScanRight},  {'d', kScanLeft},   {'H', kScanHome},  {'F', kScanEnd},
      {'P', kScanF1},   {'Q', kScanF1 + 1}, {'R', kScanF1 + 2}, {'S', kScanF1 + 3}};
  for (const LetterKey& key : kKeys) {
    if (key.letter == final) return key.scan;
  }
  return 0;
}

// A complete CSI sequence: parameters pending[2..), then `final`. Modifiers (the parameter
// after ';') are ignored, so Ctrl+Up is Up. Anything unknown gives no key.
void FinishCsi(const KeyDecoder& d, uint8_t final, KeySink& sink) {
  if (d.pendingLength >= kPendingCapacity) return;  // too long to be a key: swallowed whole
  int first = -1;                                   // the first parameter, -1 when absent
  for (size_t i = 2; i < d.pendingLength; ++i) {
    uint8_t b = d.pending[i];
    if (b == ';' || b == ':') break;
    if (b < '0' || b > '9') return;  // private markers, intermediates: not a key
    first = (first < 0 ? 0 : first * 10) + (b - '0');
    if (first > 999) return;
  }
  uint8_t scan = 0;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    scan = TildeKeyScan(first);
  } else if (first <= 1) {  // "CSI 24;80R" is a position report, not F3
    scan = final == 'Z' ? kScanShiftTab : LetterKeyScan(final);
  }
  if (scan != 0) sink.Scan(scan);
}

void Start(KeyDecoder& d, uint8_t b, KeySink& sink);

void FeedEscape(KeyDecoder& d, uint8_t b, KeySink& sink) {
  if (d.pendingLength == 1) {
    if (b == '[' || b == 'O') {
      Append(d, b);
    } else if (IsLetter(b)) {
      Clear(d);
      sink.Scan(kAltLetterScan[(b | 0x20) - 'a']);
    } else if (IsControl(b) || b >= 0x80) {
      // Esc, then another key that cannot belong to it.
      Clear(d);
      sink.Key(kEsc, 0);
      Start(d, b, sink);
    } else {
      Clear(d);  // Alt with a digit or a sign: no key of ours
    }
    return;
  }
  uint8_t second = d.pending[1];
  if (IsControl(b) || b >= 0x80) {
    // A sequence broken off: dropped, and the byte starts afresh.
    Clear(d);
    Start(d, b, sink);
    return;
  }
  if (second == 'O') {
    // Some terminals put a modifier between SS3 and the final letter ("ESC O 5 A",
    // "ESC O 1 ; 2 P"); it is skipped as in CSI.
    if (b >= 0x30 && b <= 0x3F) {
      Append(d, b);
      return;
    }
    const bool tooLong = d.pendingLength >= kPendingCapacity;  // no key: swallowed whole
    Clear(d);
    const uint8_t scan = tooLong ? 0 : LetterKeyScan(b);
    if (scan != 0) sink.Scan(scan);
    return;
  }
  // CSI, or the Linux console's "ESC [ [ A" .. "ESC [ [ E" for F1 to F5.
  if (d.pendingLength == 2 && b == '[') {
    Append(d, b);
    return;
  }
  if (d.pendingLength == 3 && d.pending[2] == '[') {
    Clear(d);
    if (b >= 'A' && b <= 'E') sink.Scan(static_cast<uint8_t>(kScanF1 + (b - 'A')));
    return;
  }
  if (b >= 0x20 && b <= 0x3F && b != '$') {
    Append(d, b);  // a parameter; past the capacity the sequence is swallowed, not stored
    return;
  }
  FinishCsi(d, b, sink);  // a final byte; rxvt ends shifted keys with '$'
  Clear(d);
}

void FeedUtf8(KeyDecoder& d, uint8_t b, KeySink& sink) {
  if ((b & 0xC0) != 0x80) {
    Clear(d);  // a broken character: dropped
    Start(d, b, sink);
    return;
  }
  Append(d, b);
  uint8_t lead = d.pending[0];
  size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (d.pendingLength < length) return;
  char32_t code = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (size_t i = 1; i < length; ++i) code = (code << 6) | (d.pending[i] & 0x3F);
  Clear(d);
  constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kShortest[length]) return;  // an overlong form is no character
  int byte = UnicodeToCp437(code);
  if (byte > 0) sink.Key(static_cast<uint8_t>(byte), 0);
}

void Start(KeyDecoder& d, uint8_t b, KeySink& sink) {
  if (b == kEsc || (b >= 0xC2 && b <= 0xF4)) {
    d.pending[0] = b;
    d.pendingLength = 1;
  } else if (b >= 0x80) {
    // A stray continuation byte or an invalid lead: dropped.
  } else if (b == 28) {
    d.breakSeen = true;  // Ctrl-\ stands for Ctrl-Break
  } else if (b == 127 || b == 8) {
    sink.Key(8, 0);
  } else if (b == 10 || b == 13) {
    sink.Key(13, 0);
  } else if (b == 0) {
    sink.Scan(kScanCtrlAt);  // Ctrl-@ / Ctrl-Space, a key without a character code on a PC
  } else {
    sink.Key(b, 0);
  }
}

}  // namespace

size_t DecodeKeys(KeyDecoder& decoder, const uint8_t* bytes, size_t size, KeyEvent* out,
                  size_t capacity) {
  KeySink sink{out, capacity, 0};
  for (size_t i = 0; i < size; ++i) {
    if (decoder.pendingLength == 0) {
      Start(decoder, bytes[i], sink);
    } else if (decoder.pending[0] == kEsc) {
      FeedEscape(decoder, bytes[i], sink);
    } else {
      FeedUtf8(decoder, bytes[i], sink);
    }
  }
  return sink.count;
}

size_t FlushKeys(KeyDecoder& decoder, KeyEvent* out, size_t capacity) {
  KeySink sink{out, capacity, 0};
  if (decoder.pendingLength == 1 && decoder.pending[0] == kEsc) {
    sink.Key(kEsc, 0);
  } else if (decoder.pendingLength == 2 && decoder.pending[0] == kEsc &&
             decoder.pending[1] == 'O') {
    sink.Scan(kAltLetterScan['o' - 'a']);  // Alt+O, not the start of a sequence after all
  }
  // Anything else waiting is an unfinished sequence or character: dropped.
  Clear(decoder);
  return sink.count;
}
