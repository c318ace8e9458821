// Reading text files line by line: every line end, through blocks that any
// line may outgrow, read in the caller's thread or ahead of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/line_reader.h"

namespace kalo {
namespace {
using Lines = std::vector<std::string>;

// Hands out the bytes at most `chunk` at a time, so that line ends fall
// across the reader's refills.
class ChunkedStream : public ReadStream {
 public:
  ChunkedStream(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  size_t Read(char* buffer, size_t n) override {
    size_t k = std::min({n, chunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }
  void Seek(uint64_t offset) override { at_ = std::min<size_t>(offset, bytes_.size()); }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t at_ = 0;
};

using ReadAhead = LineReader::ReadAhead;

Lines ReadLines(const std::string& bytes, size_t chunk, ReadAhead readAhead = ReadAhead::No) {
  LineReader reader(std::make_unique<ChunkedStream>(bytes, chunk), readAhead);
  Lines lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_FALSE(reader.ReadLine(line));
  return lines;
}

TEST(LineReader, ReadsEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::vector<Case> cases = {
      {"CR LF", "CALLER # 1\r\nJOHN DOE called\r\n", {"CALLER # 1", "JOHN DOE called"}},
      {"LF alone", "a\nb\n", {"a", "b"}},
      {"mixed", "a\r\nb\nc\r\n", {"a", "b", "c"}},
      {"last line without line end", "a\r\nlast", {"a", "last"}},
      {"last line ends in CR alone", "a\r\nlast\r", {"a", "last"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"empty file", "", {}},
      {"NUL bytes are kept", std::string("a\0b\r\n\0\r\n", 8), {std::string("a\0b", 3), std::string(1, '\0')}},
      {"code page 437 passes through", "\xDB\xDB \xCD\xF0\r\n", {"\xDB\xDB \xCD\xF0"}},
      {"a CR inside a line is kept", "a\rb\r\r\n", {"a\rb\r"}},
  };
  for (const Case& c : cases) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
      for (ReadAhead ahead : {ReadAhead::No, ReadAhead::Yes}) {
        EXPECT_EQ(ReadLines(c.bytes, chunk, ahead), c.lines) << c.name << ", chunk " << chunk;
      }
    }
  }
}

// Lines split by hand: at each LF, one CR before it dropped, a last line
// without a line end kept.
Lines SplitByHand(const std::string& bytes) {
  Lines lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t lf = bytes.find('\n', start);
    size_t end = lf == std::string::npos ? bytes.size() : lf;
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(LineReader, FindsEveryLineEndWhereverTheReadsEnd) {
  uint32_t seed = 5;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 150; ++round) {
    std::string bytes;
    for (uint32_t n = next(400); n > 0; --n) bytes += "a\n\r \0x"[next(6)];
    for (size_t chunk : {size_t{7}, size_t{33}, size_t{1} << 20}) {
      // A reader with a thread of its own costs more to start: every
      // fifth round.
      ReadAhead ahead = round % 5 == 0 ? ReadAhead::Yes : ReadAhead::No;
      ASSERT_EQ(ReadLines(bytes, chunk, ahead), SplitByHand(bytes)) << round << " " << chunk;
    }
  }
}

TEST(LineReader, ALineLongerThanTheBufferComesWhole) {
  std::string longLine(200000, 'x');
  longLine[0] = 'A';
  longLine.back() = 'Z';
  for (ReadAhead ahead : {ReadAhead::No, ReadAhead::Yes}) {
    EXPECT_EQ(ReadLines("first\r\n" + longLine + "\r\nnext\r\n", 4096, ahead),
              (Lines{"first", longLine, "next"}));
    EXPECT_EQ(ReadLines(longLine, 1 << 20, ahead), Lines{longLine});
  }
}

// Passing over lines to the next one that begins with a prefix must find
// exactly the line that reading line by line, trimming the leading blanks
// and NUL bytes and comparing the upper-cased start would find, wherever the buffer's
// refills fall.
Lines SkipAndReadEach(const std::string& bytes, size_t chunk, ReadAhead readAhead = ReadAhead::No) {
  LineReader reader(std::make_unique<ChunkedStream>(bytes, chunk), readAhead);
  Lines found;
  std::string line;
  while (reader.SkipToLineBeginning("CALLER #")) {
    EXPECT_TRUE(reader.ReadLine(line));
    found.push_back(line);
  }
  EXPECT_TRUE(reader.AtEnd());
  return found;
}

Lines SkipAndReadEachLineByLine(const std::string& bytes) {
  Lines found;
  for (const std::string& line : ReadLines(bytes, 1 << 20)) {
    size_t b = line.find_first_not_of(std::string(" \0", 2));
    std::string upper = b == std::string::npos ? "" : line.substr(b, 8);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "CALLER #") found.push_back(line);
  }
  return found;
}

TEST(LineReader, SkipsToTheNextLineBeginningWithAPrefix) {
  const Lines cases = {
      "CALLER # 1\r\nx\r\nCALLER # 2\r\n",
      "  caller #3  \r\nCaLLeR #4",                      // blanks, any case, no last line end
      "x CALLER # 5\r\n# CALLER\r\nCALLER#6\nCALLER #\n",  // not at the start; bare prefix
      "a\rCALLER # 7\r\n\tCALLER # 8\n#\n##CALLER # 9 #\n",  // CR and tab are not blanks
      std::string("\0CALLER # 10\n\0\nCALLER # 11\0\n", 28),
      "",
      "no call here\r\n",
  };
  for (const std::string& bytes : cases) {
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{1} << 20}) {
      for (ReadAhead ahead : {ReadAhead::No, ReadAhead::Yes}) {
        EXPECT_EQ(SkipAndReadEach(bytes, chunk, ahead), SkipAndReadEachLineByLine(bytes))
            << "chunk " << chunk << " in: " << bytes;
      }
    }
  }
  // Lines of every mix of the parts that matter, against line by line.
  const char* parts[] = {"CALLER #", "caller #", " ", "#", "\r", "\n", "x", "CALLER ", "\r\n"};
  uint32_t seed = 12345;
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    int n = static_cast<int>(seed % 12);
    for (int i = 0; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes += parts[(seed >> 16) % 9];
    }
    seed = seed * 1103515245u + 12345u;
    size_t chunk = 1 + (seed >> 16) % 5;
    ASSERT_EQ(SkipAndReadEach(bytes, chunk, round % 2 ? ReadAhead::Yes : ReadAhead::No),
              SkipAndReadEachLineByLine(bytes))
        << bytes;
  }
}

TEST(LineReader, PassingOverALongLineDoesNotLoseTheNextCall) {
  std::string longLine(200000, '#');
  for (ReadAhead ahead : {ReadAhead::No, ReadAhead::Yes}) {
    EXPECT_EQ(SkipAndReadEach("x\r\n" + longLine + "\r\n CALLER # 12\r\n", 4096, ahead),
              Lines{" CALLER # 12"});
  }
}

class FailingStream : public ChunkedStream {
 public:
  using ChunkedStream::ChunkedStream;
  size_t Read(char* buffer, size_t n) override {
    size_t k = ChunkedStream::Read(buffer, n);
    if (k == 0) throw RunError("CALLERS.LOG", "cannot be read");
    return k;
  }
};

TEST(LineReader, AFailedReadStopsTheReaderAfterTheLinesBeforeIt) {
  for (ReadAhead ahead : {ReadAhead::No, ReadAhead::Yes}) {
    LineReader reader(std::make_unique<FailingStream>("one\r\ntwo\r\nthr", 4), ahead);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "two");
    EXPECT_THROW(reader.ReadLine(line), RunError);
  }
}

// A file another program is still writing to: a last line without its
// line end may be half written, so it is left for the next reading; the
// offset tells where the unread part begins.
TEST(LineReader, ALastLineWithoutItsEndCanBeLeftUnread) {
  const std::string whole = "CALLER # 7\r\nJOHN DOE called at 10:00:00 on 06-30-93\r\n";
  for (ReadAhead ahead : {ReadAhead::No, ReadAhead::Yes}) {
    for (size_t chunk : {size_t{1}, size_t{5}, size_t{1} << 16}) {
      LineReader reader(std::make_unique<ChunkedStream>(whole + "CALLER # 8\r\nMARY ROE cal", chunk), ahead,
                        LineReader::LastLine::LeftUnlessEnded);
      std::string line;
      Lines lines;
      while (reader.ReadLine(line)) lines.push_back(line);
      EXPECT_EQ(lines, (Lines{"CALLER # 7", "JOHN DOE called at 10:00:00 on 06-30-93", "CALLER # 8"})) << chunk;
      EXPECT_EQ(reader.Offset(), whole.size() + 12) << chunk;
    }
    // Read like any line otherwise; the offset is then the file's end.
    LineReader reader(std::make_unique<ChunkedStream>(whole + "MARY", 3), ahead);
    std::string line;
    int n = 0;
    while (reader.ReadLine(line)) ++n;
    EXPECT_EQ(n, 3);
    EXPECT_EQ(line, "MARY");
    EXPECT_EQ(reader.Offset(), whole.size() + 4);
  }
}

TEST(LineReader, TheOffsetFollowsLinesReadAndPassedOver) {
  const std::string bytes = "one\r\n--\r\nCALLER # 2\r\nlast\r\n";
  LineReader reader(std::make_unique<ChunkedStream>(bytes, 2));
  EXPECT_EQ(reader.Offset(), 0u);
  std::string line;
  reader.ReadLine(line);
  EXPECT_EQ(reader.Offset(), 5u);
  ASSERT_TRUE(reader.SkipToLineBeginning("CALLER #"));
  EXPECT_EQ(reader.Offset(), 9u);
  reader.ReadLine(line);
  EXPECT_EQ(line, "CALLER # 2");
  EXPECT_EQ(reader.Offset(), 21u);
}

TEST(LineReader, AReaderLeftHalfWayStopsItsThread) {
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += "a line of the log\r\n";
  for (int i = 0; i < 20; ++i) {
    LineReader reader(std::make_unique<ChunkedStream>(bytes, 1 << 12), ReadAhead::Yes);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
  }
}

}  // namespace
}  // namespace kalo
