// DOS text files: lines read whatever their line end, through a buffer
// that any line may outgrow; whole-file replacement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory_file_system.h"
#include "platform/text_file.h"

namespace kalo {
namespace {

using Lines = std::vector<std::string>;

// Hands out the bytes at most `chunk` at a time, so that line ends fall
// across the reader's refills.
class ChunkedStream : public ReadStream {
 public:
  ChunkedStream(std::string bytes, size_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
  // Gives the smallest of the room asked for, the chunk and what is left. at_ never passes the
  // size, so the unsigned subtraction cannot wrap, and at the end the result is 0.
  size_t Read(char* buffer, size_t n) override {
    size_t k = std::min({n, chunk_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, k);
    at_ += k;
    return k;
  }

 private:
  std::string bytes_;
  size_t chunk_;
  size_t at_ = 0;
};

// The one string serves every call, so ReadLine has to replace its contents rather than add to
// them. After the last line the reader must report the end and go on refusing further reads.
Lines ReadLines(const std::string& bytes, size_t chunk) {
  LineReader reader(std::make_unique<ChunkedStream>(bytes, chunk));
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
  // Only a CR right before the LF, or as the last byte of the file, belongs to the line end:
  // "a\rb\r\r\n" keeps two of its three CRs. Texts with NUL bytes are built with an explicit
  // length, as a plain literal would stop at the first NUL.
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
    // Chunk 1 parts every CR from its LF; the largest chunk hands over each text in one read.
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{1} << 20}) {
      EXPECT_EQ(ReadLines(c.bytes, chunk), c.lines) << c.name << ", chunk " << chunk;
    }
  }
}

TEST(LineReader, ALineLongerThanTheBufferComesWhole) {
  std::string longLine(200000, 'x');
  // Marked ends show whether the first or last piece of the line was lost; at 4096 bytes a read it
  // spans about 49 reads.
  longLine[0] = 'A';
  longLine.back() = 'Z';
  EXPECT_EQ(ReadLines("first\r\n" + longLine + "\r\nnext\r\n", 4096),
            (Lines{"first", longLine, "next"}));
  EXPECT_EQ(ReadLines(longLine, 1 << 20), Lines{longLine});
}

TEST(TextFiles, AppendTouchReadAndJoin) {
  MemoryFileSystem fs;
  TouchFile(fs, "CALLERS.LOG");
  ASSERT_NE(fs.Find("CALLERS.LOG"), nullptr);
  EXPECT_EQ(*fs.Find("CALLERS.LOG"), "");
  AppendLine(fs, "KALONEWU.LST", "[ ] MARY SMITH is a new user as of 06-02-93");
  // The lower-case name must reach the same file, since both lines are then expected under the
  // upper-case one.
  AppendLine(fs, "kalonewu.lst", "\xF9\xF9");
  EXPECT_EQ(*fs.Find("KALONEWU.LST"), "[ ] MARY SMITH is a new user as of 06-02-93\r\n\xF9\xF9\r\n");
  TouchFile(fs, "KALONEWU.LST");  // leaves it as it is
  EXPECT_EQ(ReadAllLines(fs, "KALONEWU.LST"),
            (Lines{"[ ] MARY SMITH is a new user as of 06-02-93", "\xF9\xF9"}));
  EXPECT_EQ(JoinDosLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// A file system whose Replace always fails, as on a disk that refuses it.
class RefusingReplace : public MemoryFileSystem {
 public:
  bool Replace(const std::string&, const std::string&) override { return false; }
};

TEST(ReplaceFileWhole, PutsTheNewBytesInPlaceAndLeavesNoTemporaryFile) {
  MemoryFileSystem fs;
  fs.SetFile("DISPLAY\\STATS.BBS", "old contents\r\n");
  fs.AddFolder("DISPLAY");
  ReplaceFileWhole(fs, "DISPLAY\\STATS.BBS", "new\r\n");
  EXPECT_EQ(*fs.Find("DISPLAY\\STATS.BBS"), "new\r\n");
  // A temporary file left behind would be counted as a second file here.
  EXPECT_EQ(fs.Files().size(), 1u);
  ReplaceFileWhole(fs, "NEW.BBS", "");
  EXPECT_EQ(*fs.Find("NEW.BBS"), "");
}

TEST(ReplaceFileWhole, AFailedReplaceKeepsTheOldFileAndStopsTheRun) {
  RefusingReplace fs;
  fs.SetFile("STATS.BBS", "old\r\n");
  try {
    ReplaceFileWhole(fs, "STATS.BBS", "new\r\n");
    // Reached only if nothing was thrown; it leaves the test at once, so the checks after the
    // catch run only when RunError came.
    FAIL();
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("STATS.BBS"), std::string::npos);
  }
  EXPECT_EQ(*fs.Find("STATS.BBS"), "old\r\n");
  // The temporary file has to go on the failing path too, leaving just the old file.
  EXPECT_EQ(fs.Files().size(), 1u);
}

}  // namespace
}  // namespace kalo
