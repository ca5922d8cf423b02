// Text files through one fixed buffer: CR ends a line (with the LF after it, even across a
// buffer fill), and so does a lone LF where the reader asks for it; Ctrl-Z or the physical end
// ends the text.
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

DosError CheckReading(const TextFile& text) {
  if (!DosIsOpen(text.file)) return DosError::FileNotOpen;
  return text.writing ? DosError::NotOpenForInput : DosError::Ok;
}

DosError CheckWriting(const TextFile& text) {
  if (!DosIsOpen(text.file)) return DosError::FileNotOpen;
  return text.writing ? DosError::Ok : DosError::NotOpenForOutput;
}

// Makes the next character available. *available is false once the text has ended; a Ctrl-Z
// ends it for good, and nothing after it is ever read.
DosError Peek(TextFile& text, bool* available) {
  *available = false;
  if (text.pos == text.len && !text.ended) {
    size_t got = 0;
    const DosError code = DosRead(text.file, text.buffer, sizeof text.buffer, &got);
    if (code != DosError::Ok) return code;
    text.pos = 0;
    text.len = got;
    if (got == 0) text.ended = true;
  }
  if (text.pos < text.len && text.buffer[text.pos] == kEndOfText) {
    text.ended = true;
    text.pos = text.len = 0;
  }
  *available = text.pos < text.len;
  return DosError::Ok;
}

DosError Flush(TextFile& text) {
  if (text.len == 0) return DosError::Ok;
  size_t put = 0;
  const DosError code = DosWrite(text.file, text.buffer, text.len, &put);
  const size_t asked = text.len;
  text.len = 0;
  if (code != DosError::Ok) return code;
  return put == asked ? DosError::Ok : DosError::ShortWrite;
}

// Cuts an end-of-file mark found in the last 128 bytes, and everything after it, then leaves
// the position at the (new) end.
DosError TrimEndMark(DosFile& file) {
  int64_t size = 0;
  DosError code = DosFileSize(file, &size);
  if (code != DosError::Ok) return code;
  const int64_t start = size > kAppendTail ? size - kAppendTail : 0;
  unsigned char tail[kAppendTail];
  size_t got = 0;
  if ((code = DosSeek(file, start)) != DosError::Ok) return code;
  if ((code = DosRead(file, tail, static_cast<size_t>(size - start), &got)) != DosError::Ok) {
    return code;
  }
  const void* mark = std::memchr(tail, kEndOfText, got);
  if (mark) {
    size = start + (static_cast<const unsigned char*>(mark) - tail);
    if ((code = DosTruncate(file, size)) != DosError::Ok) return code;
  }
  return DosSeek(file, size);
}

}  // namespace

DosError TextOpenRead(TextFile& text, std::string_view dosName) {
  Reset(text, false);
  return DosOpen(text.file, dosName, DosAccess::Read);
}

DosError TextCreate(TextFile& text, std::string_view dosName) {
  Reset(text, true);
  return DosCreate(text.file, dosName);
}

DosError TextAppend(TextFile& text, std::string_view dosName) {
  Reset(text, true);
  // A device is only written; a disk file is read too, for its end-of-file mark.
  char host[kHostPathMax];
  if (DosDeviceHost(dosName, host, sizeof host)) {
    return DosOpen(text.file, dosName, DosAccess::Write);
  }
  DosError code = DosOpen(text.file, dosName, DosAccess::ReadWrite);
  if (code != DosError::Ok) return code;
  code = TrimEndMark(text.file);
  if (code != DosError::Ok) (void)DosClose(text.file);
  return code;
}

DosError TextReadLine(TextFile& text, char* out, int capacity, int* length, TextLineEnds ends) {
  *length = 0;
  DosError code = CheckReading(text);
  if (code != DosError::Ok) return code;
  for (;;) {
    bool available = false;
    if ((code = Peek(text, &available)) != DosError::Ok) return code;
    if (!available) return DosError::Ok;
    const unsigned char c = text.buffer[text.pos++];
    if (c == kCr) break;
    if (c == kLf && ends == TextLineEnds::CrOrLf) return DosError::Ok;
    // Characters past the capacity are skipped up to the line end.
    if (*length < capacity) out[(*length)++] = static_cast<char>(c);
  }
  bool available = false;
  if ((code = Peek(text, &available)) != DosError::Ok) return code;
  if (available && text.buffer[text.pos] == kLf) ++text.pos;
  return DosError::Ok;
}

bool TextAtEnd(TextFile& text, DosError* error) {
  *error = CheckReading(text);
  if (*error != DosError::Ok) return true;
  bool available = false;
  *error = Peek(text, &available);
  return !available;
}

DosError TextWrite(TextFile& text, std::string_view chars) {
  DosError code = CheckWriting(text);
  if (code != DosError::Ok) return code;
  while (!chars.empty()) {
    if (text.len == sizeof text.buffer && (code = Flush(text)) != DosError::Ok) return code;
    const size_t room = sizeof text.buffer - text.len;
    const size_t n = chars.size() < room ? chars.size() : room;
    std::memcpy(text.buffer + text.len, chars.data(), n);
    text.len += n;
    chars.remove_prefix(n);
  }
  return DosError::Ok;
}

DosError TextWriteLineEnd(TextFile& text) {
  return TextWrite(text, "\r\n");
}

DosError TextCommit(TextFile& text) {
  const DosError code = CheckWriting(text);
  if (code != DosError::Ok) return code;
  const DosError flushed = Flush(text);
  return flushed != DosError::Ok ? flushed : DosCommit(text.file);
}

DosError TextClose(TextFile& text) {
  if (!DosIsOpen(text.file)) return DosError::FileNotOpen;
  const DosError flushed = text.writing ? Flush(text) : DosError::Ok;
  const DosError closed = DosClose(text.file);
  Reset(text, false);
  return flushed != DosError::Ok ? flushed : closed;
}
