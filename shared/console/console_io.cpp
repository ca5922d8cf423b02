// The console's outside: keys from the terminal through the key decoder into a fixed queue,
// Ctrl-Break from Ctrl-\ or a signal, and the model's frame out through the renderer. In test mode
// the keys come from PushConsoleKeys and nothing is drawn. No heap: everything is fixed-size.
#include "shared/console/console_io.h"

#include <time.h>

#include <cstddef>
#include <cstdint>

#include "platform/terminal.h"
#include "shared/console/console.h"
#include "shared/console/key_decoder.h"
#include "shared/console/screen_charset.h"
#include "shared/console/screen_render.h"

namespace {

// Type-ahead: room for a long pasted line; keys beyond it are dropped.
constexpr size_t kQueueSize = 256;
// Bytes read from the terminal at once; the decoder never makes more keys than bytes plus
// what it held back, so the key buffer below always has room.
constexpr size_t kReadChunk = 32;
constexpr size_t kDecodeRoom = kReadChunk + sizeof(KeyDecoder::pending);
// While waiting for a key, wake up this often to notice a resize or a break signal even when
// the read itself is restarted after the signal.
constexpr int kIdleWakeMs = 200;
// Writes ask for Ctrl-Break; the terminal is polled at most this often in between.
constexpr long kBreakPollNs = 5L * 1000 * 1000;

struct IoState {
  bool testMode = true;
  bool terminal = false;
  bool ended = false;
  KeyDecoder decoder;
  KeyEvent queue[kQueueSize];
  size_t head = 0;
  size_t count = 0;
  long long lastPollNs = 0;
};

IoState Io;

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void Enqueue(const KeyEvent* keys, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (Io.count == kQueueSize) return;
    Io.queue[(Io.head + Io.count) % kQueueSize] = keys[i];
    ++Io.count;
  }
}

bool Dequeue(KeyEvent& key) {
  if (Io.count == 0) return false;
  key = Io.queue[Io.head];
  Io.head = (Io.head + 1) % kQueueSize;
  --Io.count;
  return true;
}

void Decode(const uint8_t* bytes, size_t size) {
  KeyEvent keys[kDecodeRoom];
  while (size > 0) {
    const size_t chunk = size < kReadChunk ? size : kReadChunk;
    Enqueue(keys, DecodeKeys(Io.decoder, bytes, chunk, keys, kDecodeRoom));
    bytes += chunk;
    size -= chunk;
  }
}

void FlushDecoder() {
  KeyEvent keys[kDecodeRoom];
  Enqueue(keys, FlushKeys(Io.decoder, keys, kDecodeRoom));
}

// A break signal counts with or without a terminal; in test mode only pushed keys count.
bool BreakSeen() {
  return Io.decoder.breakSeen || (!Io.testMode && TerminalBreakSignalled());
}

void ToTerminal(const char* bytes, size_t size, void*) {
  TerminalWrite(bytes, size);
}

// After a resize the terminal no longer shows what was drawn, and drawing for the old size
// could wrap and scroll it: the new size is taken and the next render draws afresh. True when
// there was a resize.
bool FollowResize() {
  if (!Io.terminal || !TerminalTakeResize()) return false;
  int columns = kScreenWidth, rows = kMinScreenRows;
  TerminalSize(&columns, &rows);
  SetRenderSize(columns, rows);
  InvalidateScreen();
  return true;
}

void (*SizeNoticeLeave)() = nullptr;

bool LeavesSizeNotice(const KeyEvent& key) {
  return key.code == 'q' || key.code == 'Q' || key.code == 27 || key.code == 3;
}

// While only the size notice shows, a key typed would act on a screen nobody sees: it is
// dropped, not held for later, but for the keys that leave, which the notice names.
// Ctrl-Break is no key and still ends the program.
void DropKeysWhileTooSmall() {
  if (!Io.terminal || !RenderShowsSizeNotice()) return;
  for (size_t i = 0; SizeNoticeLeave != nullptr && i < Io.count; ++i) {
    if (LeavesSizeNotice(Io.queue[(Io.head + i) % kQueueSize])) {
      Io.head = Io.count = 0;
      SizeNoticeLeave();
    }
  }
  Io.head = Io.count = 0;
}

void Render() {
  if (!Io.terminal) return;
  FollowResize();
  RenderScreen(Console, &ToTerminal, nullptr);
}

// Reads what the terminal has, waiting up to `timeoutMs`; false when no input can ever come.
bool ReadTerminal(int timeoutMs) {
  uint8_t bytes[kReadChunk];
  const int n = TerminalRead(bytes, sizeof bytes, timeoutMs);
  if (n < 0) return false;
  if (n > 0) {
    Decode(bytes, static_cast<size_t>(n));
  } else if (Io.decoder.pendingLength > 0 && timeoutMs > 0) {
    FlushDecoder();  // quiet after a lone Esc (or a cut-off sequence)
  }
  return true;
}

}  // namespace

int ConsoleIoStart(bool forTest, int testRows) {
  Io.testMode = forTest;
  Io.ended = false;
  Io.decoder = KeyDecoder{};
  Io.head = Io.count = 0;
  Io.lastPollNs = 0;
  if (forTest) {
    Io.terminal = false;
    return testRows;
  }
  Io.terminal = TerminalOpen();
  if (!Io.terminal) return kMinScreenRows;
  SetRenderCharset(ChooseScreenCharset());
  int columns = kScreenWidth, rows = kMinScreenRows;
  TerminalSize(&columns, &rows);
  SetRenderSize(columns, rows);
  InvalidateScreen();
  return rows;
}

bool ConsoleIoWaitKey(KeyEvent& key) {
  DropKeysWhileTooSmall();  // keys read on the way while the notice showed
  if (Dequeue(key)) return true;
  if (!Io.terminal) return false;
  Render();
  for (;;) {
    if (BreakSeen()) return false;
    if (FollowResize()) Render();  // a resize while the key is awaited is drawn at once
    const int timeout = Io.decoder.pendingLength > 0 ? kEscTimeoutMs : kIdleWakeMs;
    if (!ReadTerminal(timeout)) return false;
    if (BreakSeen()) return false;
    DropKeysWhileTooSmall();
    if (Dequeue(key)) return true;
  }
}

bool ConsoleIoBreakPending() {
  if (BreakSeen()) return true;
  if (!Io.terminal) return false;
  // Writes come in bursts of thousands. A look at the input costs about a microsecond, some
  // twenty times a short write into the model; once every few milliseconds still notices
  // Ctrl-\ at once for a person.
  const long long now = NowNs();
  if (now - Io.lastPollNs < kBreakPollNs) return false;
  Io.lastPollNs = now;
  ReadTerminal(0);
  return BreakSeen();
}

void SetSizeNoticeLeave(void (*leave)()) {
  SizeNoticeLeave = leave;
}

bool ConsoleIoHasTerminal() {
  return Io.terminal;
}

void ConsoleIoLeaveTerminalShared(const char* host) {
  if (!Io.terminal || !TerminalIsDevice(host)) return;
  TerminalClose();
  Io.terminal = false;
}

void ConsoleIoDiscardKeys() {
  if (Io.terminal) {
    uint8_t bytes[kReadChunk];
    while (TerminalRead(bytes, sizeof bytes, 0) > 0) {
    }
  }
  const bool breakSeen = Io.decoder.breakSeen;
  Io.decoder = KeyDecoder{};
  Io.decoder.breakSeen = breakSeen;
  Io.head = Io.count = 0;
}

void ConsoleIoFlush() {
  Render();
}

void ConsoleIoEnd() {
  if (!Io.terminal || Io.ended) return;
  Io.ended = true;
  Render();
  RenderFinal(Console, &ToTerminal, nullptr);
  TerminalRestore();
}

void PushConsoleKeys(std::string_view terminalBytes) {
  Decode(reinterpret_cast<const uint8_t*>(terminalBytes.data()), terminalBytes.size());
  FlushDecoder();
}

void PushConsoleKey(KeyEvent key) {
  Enqueue(&key, 1);
}
