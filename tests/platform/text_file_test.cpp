#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/seams/dos_fault_table.h"
#include "tests/support/dos_error_print.h"
#include "tests/support/temp_dir.h"

namespace {

// Reads `count` lines of at most `capacity` characters each.
std::vector<std::string> ReadLines(const std::string& bytes, int count, int capacity = 80) {
  WriteFileBytes("TEXT.DAT", bytes);
  TextFile text;
  EXPECT_EQ(TextOpenRead(text, "TEXT.DAT"), DosError::Ok);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    std::vector<char> line(static_cast<size_t>(capacity) + 1);
    int length = -1;
    EXPECT_EQ(TextReadLine(text, line.data(), capacity, &length), DosError::Ok);
    lines.emplace_back(line.data(), static_cast<size_t>(length));
  }
  EXPECT_EQ(TextClose(text), DosError::Ok);
  return lines;
}

using Lines = std::vector<std::string>;

TEST(TextFile, ReadingRules) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string bytes;
    int capacity;
    Lines lines;
  };
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", 80, {"one", "two", ""}},
      {"CR alone ends a line", "one\rtwo\r", 80, {"one", "two", ""}},
      {"lone LF is a character", "a\nb\r\nc", 80, {"a\nb", "c", ""}},
      {"missing last line end", "first\r\nlast", 80, {"first", "last", "", ""}},
      {"Ctrl-Z ends the text", std::string("one\r\ntw\x1Ao\r\nthree\r\n"), 80, {"one", "tw", ""}},
      {"Ctrl-Z at a line start", std::string("one\r\n\x1Atwo\r\n"), 80, {"one", "", ""}},
      {"empty file", "", 80, {"", ""}},
      {"partial read skips the rest", "abcdefgh\r\nxy\r\n", 3, {"abc", "xy", ""}},
      {"capacity zero skips lines", "abc\r\nxy\r\n", 0, {"", "", ""}},
      {"empty lines", "\r\n\r\nz", 80, {"", "", "z"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLines(c.bytes, static_cast<int>(c.lines.size()), c.capacity), c.lines) << c.what;
  }
}

// The LF of a CR LF pair belongs to the line end even when a buffer fill ends at the CR.
TEST(TextFile, CrAtBufferBoundaryTakesTheLfOfTheNextFill) {
  TempDir dir;
  const size_t bufferSize = sizeof(TextFile::buffer);
  const std::string first(bufferSize - 1, 'a');
  const std::string bytes = first + "\r\nnext\r\n";
  EXPECT_EQ(ReadLines(bytes, 3, 1000), (Lines{first, "next", ""}));
  // A line longer than the buffer, cut, still ends at its own CR.
  const std::string longLine(bufferSize * 2 + 7, 'b');
  EXPECT_EQ(ReadLines(longLine + "\r\nz\r\n", 2, 10), (Lines{"bbbbbbbbbb", "z"}));
}

TEST(TextFile, AtEndSeesCtrlZAndPhysicalEnd) {
  TempDir dir;
  WriteFileBytes("A.TXT", std::string("x\r\n\x1Ajunk"));
  TextFile text;
  ASSERT_EQ(TextOpenRead(text, "A.TXT"), DosError::Ok);
  DosError error = DosError{-1};
  EXPECT_FALSE(TextAtEnd(text, &error));
  EXPECT_EQ(error, DosError::Ok);
  char line[8];
  int length = 0;
  EXPECT_EQ(TextReadLine(text, line, 8, &length), DosError::Ok);
  EXPECT_TRUE(TextAtEnd(text, &error));
  EXPECT_EQ(error, DosError::Ok);
  EXPECT_EQ(TextClose(text), DosError::Ok);

  WriteFileBytes("B.TXT", "x");
  ASSERT_EQ(TextOpenRead(text, "B.TXT"), DosError::Ok);
  EXPECT_FALSE(TextAtEnd(text, &error));
  EXPECT_EQ(TextReadLine(text, line, 8, &length), DosError::Ok);
  EXPECT_TRUE(TextAtEnd(text, &error));
  EXPECT_EQ(TextClose(text), DosError::Ok);
}

TEST(TextFile, WritesCrLfThroughTheBufferAndReportsAShortFlush) {
  TempDir dir;
  TextFile text;
  ASSERT_EQ(TextCreate(text, "OUT.TXT"), DosError::Ok);
  const std::string big(1300, 'q');  // more than two buffers
  EXPECT_EQ(TextWrite(text, "line one"), DosError::Ok);
  EXPECT_EQ(TextWriteLineEnd(text), DosError::Ok);
  EXPECT_EQ(TextWrite(text, big), DosError::Ok);
  EXPECT_EQ(TextWriteLineEnd(text), DosError::Ok);
  EXPECT_EQ(TextClose(text), DosError::Ok);
  EXPECT_EQ(ReadFileBytes("OUT.TXT"), "line one\r\n" + big + "\r\n");

  InjectDosFault({DosOp::Write, "OUT.TXT", 0, DosError::ShortWrite});
  ASSERT_EQ(TextCreate(text, "out.txt"), DosError::Ok);
  EXPECT_EQ(TextWrite(text, "abc"), DosError::Ok);
  EXPECT_EQ(TextClose(text), DosError::ShortWrite);
  EXPECT_FALSE(DosIsOpen(text.file));
  ClearDosFaults();
}

TEST(TextFile, WrongDirectionAndClosedFile) {
  TempDir dir;
  TextFile text;
  char line[4];
  int length = 0;
  EXPECT_EQ(TextWrite(text, "x"), DosError::FileNotOpen);
  EXPECT_EQ(TextReadLine(text, line, 4, &length), DosError::FileNotOpen);
  EXPECT_EQ(TextClose(text), DosError::FileNotOpen);
  EXPECT_EQ(TextOpenRead(text, "NONE.TXT"), DosError::FileNotFound);
  EXPECT_EQ(TextAppend(text, "NONE.TXT"), DosError::FileNotFound);
  ASSERT_EQ(TextCreate(text, "W.TXT"), DosError::Ok);
  EXPECT_EQ(TextReadLine(text, line, 4, &length), DosError::NotOpenForInput);
  EXPECT_EQ(TextClose(text), DosError::Ok);
  ASSERT_EQ(TextOpenRead(text, "W.TXT"), DosError::Ok);
  EXPECT_EQ(TextWrite(text, "x"), DosError::NotOpenForOutput);
  EXPECT_EQ(TextClose(text), DosError::Ok);
}

TEST(TextFile, AppendCutsTheFirstCtrlZOfTheLast128Bytes) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string body(200, 'x');
  const std::string early = "a\x1A" + std::string(130, 'y');  // mark 131 bytes before the end
  // The edges of the window: a mark 128 bytes before the end is in it, 129 bytes is not.
  const std::string firstOfTail = body + "\x1A" + std::string(127, 'y');
  const std::string lastBeforeTail = body + "\x1A" + std::string(128, 'y');
  const Case cases[] = {
      {"mark at the end", "log\r\n\x1A", "log\r\n"},
      {"mark and text after it", std::string("log\r\n\x1Agarbage\x1A"), "log\r\n"},
      {"mark near the end of a long file", body + "\x1A" + "tail", body},
      {"mark earlier than 128 bytes stays", early, early},
      {"mark on the first of the last 128 bytes", firstOfTail, body},
      {"mark just before the last 128 bytes stays", lastBeforeTail, lastBeforeTail},
      {"no mark", "plain\r\n", "plain\r\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes("torvik.LOG", c.before);
    TextFile text;
    ASSERT_EQ(TextAppend(text, "TORVIK.LOG"), DosError::Ok) << c.what;
    EXPECT_EQ(TextWrite(text, "new"), DosError::Ok);
    EXPECT_EQ(TextWriteLineEnd(text), DosError::Ok);
    EXPECT_EQ(TextClose(text), DosError::Ok);
    EXPECT_EQ(ReadFileBytes("torvik.LOG"), c.after + "new\r\n") << c.what;
  }
}

TEST(TextFile, DeviceIsOpenedAsIs) {
  TempDir dir;
  const std::string port = dir.path() + "/port";
  WriteFileBytes(port, std::string("0123456789\x1A"));
  setenv("TORVIK_COM1", port.c_str(), 1);
  TextFile text;
  ASSERT_EQ(TextCreate(text, "COM1"), DosError::Ok);
  EXPECT_EQ(TextWrite(text, "ab"), DosError::Ok);
  EXPECT_EQ(TextClose(text), DosError::Ok);
  EXPECT_EQ(ReadFileBytes(port), std::string("0123456789\x1A"
                                             "ab"));
  ASSERT_EQ(TextAppend(text, "com1.log"), DosError::Ok);
  EXPECT_EQ(TextWrite(text, "cd"), DosError::Ok);
  EXPECT_EQ(TextClose(text), DosError::Ok);
  // Nothing is cut at the end-of-file mark of a device.
  EXPECT_EQ(ReadFileBytes(port), std::string("0123456789\x1A"
                                             "abcd"));
  unsetenv("TORVIK_COM1");
}

TEST(TextFile, ReadFaultIsReported) {
  TempDir dir;
  WriteFileBytes("R.TXT", "abc\r\n");
  InjectDosFault({DosOp::Read, "R.TXT", 0, DosError::ReadFault});
  TextFile text;
  ASSERT_EQ(TextOpenRead(text, "R.TXT"), DosError::Ok);
  char line[8];
  int length = 0;
  EXPECT_EQ(TextReadLine(text, line, 8, &length), DosError::ReadFault);
  EXPECT_EQ(TextClose(text), DosError::Ok);
  ClearDosFaults();
}

}  // namespace
