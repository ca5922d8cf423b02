// The bytes a terminal sends, in reads of sizes the input picks: the decoder turns them into
// keys, UTF-8 into code page 437, and never keeps more than its pending room. Each code page 437
// byte turned into UTF-8 and decoded again comes back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "shared/console/cp437.h"
#include "shared/console/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  KeyEvent keys[64];
  size_t at = 0;
  while (at < size) {
    // The first byte of each read gives its length, 1 to 16.
    const size_t chunk = (data[at] & 15u) + 1u;
    ++at;
    const size_t n = chunk < size - at ? chunk : size - at;
    const size_t got = DecodeKeys(decoder, data + at, n, keys, 64);
    if (got > 64 || decoder.pendingLength > sizeof decoder.pending) std::abort();
    at += n;
  }
  if (FlushKeys(decoder, keys, 64) > 64 || decoder.pendingLength != 0) std::abort();

  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte < 128) continue;  // control bytes and Esc mean keys, not characters
    char utf8[4];
    const size_t length = Cp437ToUtf8(byte, utf8);
    if (length < 1 || length > 3) std::abort();
    if (UnicodeToCp437(Cp437ToUnicode(byte)) != byte) std::abort();
    KeyDecoder fresh;
    const size_t got = DecodeKeys(fresh, reinterpret_cast<const uint8_t*>(utf8), length, keys, 64);
    if (got != 1 || keys[0].code != byte) std::abort();
  }
  return 0;
}
