// Text files through one fixed buffer: CR ends a line (with the LF after it, even across a
// buffer fill), Ctrl-Z or the physical end ends the text.
#include "platform/text_file.h"

#include <cstring>

#include "platform/dos_path.h"

namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kEndOfText = 26;
constexpr int64_t kAppendTail = 128;

void Reset(TextFile& text, bool writing) {
  text.writing = writing;
  text.ended = false;
  text.pos = 0;
  text.len = 0;
}

int CheckReading(const TextFile& text) {
  if (!DosIsOpen(text.file)) return kDosFileNotOpen;
  return text.writing ? kDosNotOpenForInput : kDosOk;
}

int CheckWriting(const TextFile& text) {
  if (!DosIsOpen(text.file)) return kDosFileNotOpen;
  return text.writing ? kDosOk : kDosNotOpenForOutput;
}

// Makes the next character available. *available is false once the text has ended; a Ctrl-Z
// ends it for good, and nothing after it is ever read.
int Peek(TextFile& text, bool* available) {
  *available = false;
  if (text.pos == text.len && !text.ended) {
    size_t got = 0;
    const int code = DosRead(text.file, text.buffer, sizeof text.buffer, &got);
    if (code != kDosOk) return code;
    text.pos = 0;
    text.len = got;
    if (got == 0) text.ended = true;
  }
  if (text.pos < text.len && text.buffer[text.pos] == kEndOfText) {
    text.ended = true;
    text.pos = text.len = 0;
  }
  *available = text.pos < text.len;
  return kDosOk;
}

int Flush(TextFile& text) {
  if (text.len == 0) return kDosOk;
  size_t put = 0;
  const int code = DosWrite(text.file, text.buffer, text.len, &put);
  const size_t asked = text.len;
  text.len = 0;
  if (code != kDosOk) return code;
  return put == asked ? kDosOk : kDosShortWrite;
}

// Cuts an end-of-file mark found in the last 128 bytes, and everything after it, then leaves
// the position at the (new) end.
int TrimEndMark(DosFile& file) {
  int64_t size = 0;
  int code = DosFileSize(file, &size);
  if (code != kDosOk) return code;
  const int64_t start = size > kAppendTail ? size - kAppendTail : 0;
  unsigned char tail[kAppendTail];
  size_t got = 0;
  if ((code = DosSeek(file, start)) != kDosOk) return code;
  if ((code = DosRead(file, tail, static_cast<size_t>(size - start), &got)) != kDosOk) {
    return code;
  }
  const void* mark = std::memchr(tail, kEndOfText, got);
  if (mark) {
    size = start + (static_cast<const unsigned char*>(mark) - tail);
    if ((code = DosTruncate(file, size)) != kDosOk) return code;
  }
  return DosSeek(file, size);
}

}  // namespace

int TextOpenRead(TextFile& text, std::string_view dosName) {
  Reset(text, false);
  return DosOpen(text.file, dosName, DosAccess::Read);
}

int TextCreate(TextFile& text, std::string_view dosName) {
  Reset(text, true);
  return DosCreate(text.file, dosName);
}

int TextAppend(TextFile& text, std::string_view dosName) {
  Reset(text, true);
  // A device is only written; a disk file is read too, for its end-of-file mark.
  char host[kHostPathMax];
  if (DosDeviceHost(dosName, host, sizeof host)) {
    return DosOpen(text.file, dosName, DosAccess::Write);
  }
  int code = DosOpen(text.file, dosName, DosAccess::ReadWrite);
  if (code != kDosOk) return code;
  code = TrimEndMark(text.file);
  if (code != kDosOk) (void)DosClose(text.file);
  return code;
}

int TextReadLine(TextFile& text, char* out, int capacity, int* length) {
  *length = 0;
  int code = CheckReading(text);
  if (code != kDosOk) return code;
  for (;;) {
    bool available = false;
    if ((code = Peek(text, &available)) != kDosOk) return code;
    if (!available) return kDosOk;
    const unsigned char c = text.buffer[text.pos++];
    if (c == kCr) break;
    // Characters past the capacity are skipped up to the line end.
    if (*length < capacity) out[(*length)++] = static_cast<char>(c);
  }
  bool available = false;
  if ((code = Peek(text, &available)) != kDosOk) return code;
  if (available && text.buffer[text.pos] == kLf) ++text.pos;
  return kDosOk;
}

bool TextAtEnd(TextFile& text, int* error) {
  *error = CheckReading(text);
  if (*error != kDosOk) return true;
  bool available = false;
  *error = Peek(text, &available);
  return !available;
}

int TextWrite(TextFile& text, std::string_view chars) {
  int code = CheckWriting(text);
  if (code != kDosOk) return code;
  while (!chars.empty()) {
    if (text.len == sizeof text.buffer && (code = Flush(text)) != kDosOk) return code;
    const size_t room = sizeof text.buffer - text.len;
    const size_t n = chars.size() < room ? chars.size() : room;
    std::memcpy(text.buffer + text.len, chars.data(), n);
    text.len += n;
    chars.remove_prefix(n);
  }
  return kDosOk;
}

int TextWriteLineEnd(TextFile& text) {
  return TextWrite(text, "\r\n");
}

int TextCommit(TextFile& text) {
  const int code = CheckWriting(text);
  if (code != kDosOk) return code;
  const int flushed = Flush(text);
  return flushed != kDosOk ? flushed : DosCommit(text.file);
}

int TextClose(TextFile& text) {
  if (!DosIsOpen(text.file)) return kDosFileNotOpen;
  const int flushed = text.writing ? Flush(text) : kDosOk;
  const int closed = DosClose(text.file);
  Reset(text, false);
  return flushed != kDosOk ? flushed : closed;
}
