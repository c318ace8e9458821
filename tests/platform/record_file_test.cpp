// Files of fixed-length records: positions, whole-record counts, zero
// bytes beyond the end, creation on open.

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_file_system.h"
#include "platform/record_file.h"

namespace kalo {
namespace {

TEST(RecordFile, OpeningAMissingFileCreatesItEmpty) {
  MemoryFileSystem fs;
  RecordFile f(fs, "KALOUSER.LOG", 50);
  EXPECT_EQ(f.Count(), 0u);
  f.Close();
  ASSERT_NE(fs.Find("KALOUSER.LOG"), nullptr);
  EXPECT_EQ(*fs.Find("KALOUSER.LOG"), "");
}

TEST(RecordFile, CountsWholeRecordsOnly) {
  MemoryFileSystem fs;
  for (auto [length, count] : {std::pair<size_t, uint64_t>{0, 0}, {13, 0}, {14, 1}, {41, 2}, {42, 3}}) {
    fs.SetFile("KALODN01.LOG", std::string(length, 'x'));
    RecordFile f(fs, "KALODN01.LOG", 14);
    EXPECT_EQ(f.Count(), count) << length;
  }
}

TEST(RecordFile, RecordNSitsAtNMinusOneTimesTheSize) {
  MemoryFileSystem fs;
  fs.SetFile("KALODOOR.LOG", "AAAABBBBCC");
  RecordFile f(fs, "KALODOOR.LOG", 4);
  EXPECT_EQ(f.Read(1), "AAAA");
  EXPECT_EQ(f.Read(2), "BBBB");
  EXPECT_EQ(f.Read(3), std::string("CC\0\0", 4));  // the partial record, zero filled
  EXPECT_EQ(f.Read(4), std::string(4, '\0'));       // beyond the end: zero bytes
  EXPECT_EQ(f.Read(1000), std::string(4, '\0'));
  f.Write(2, "bb");  // padded with NUL to the record size
  f.Write(5, "EEEEEEEE");  // cut to the record size; the gap is zero bytes
  f.Close();
  EXPECT_EQ(*fs.Find("KALODOOR.LOG"), std::string("AAAAbb\0\0CC\0\0\0\0\0\0EEEE", 20));
}

TEST(RecordFile, ReadPiecesHandsOverWholeRecordsInOrder) {
  MemoryFileSystem fs;
  std::string bytes;
  for (int k = 0; k < 30000; ++k) bytes += static_cast<char>('A' + k % 26) + std::string("bc");
  fs.SetFile("KALODN01.LOG", bytes + "x");  // 30000 records of 3 and a partial one
  RecordFile f(fs, "KALODN01.LOG", 3);
  std::string read;
  int pieces = 0;
  f.ReadPieces(2, 30001, [&](const char* b, size_t n) {
    EXPECT_LE(n * 3, kRecordPieceBytes);
    read.append(b, n * 3);
    ++pieces;
  });
  EXPECT_EQ(pieces, 2);  // 21845 records, then the other 8156
  // From record 2 on; the partial record and the record beyond the end
  // read as zero filled.
  EXPECT_EQ(read, bytes.substr(3) + std::string("x\0\0", 3) + std::string(3, '\0'));
}

TEST(RecordFile, TruncateCutsToWholeRecords) {
  MemoryFileSystem fs;
  fs.SetFile("KALOUSER.LOG", std::string(120, 'u'));
  RecordFile f(fs, "KALOUSER.LOG", 50);
  f.Truncate(1);
  EXPECT_EQ(f.Count(), 1u);
  f.Close();
  EXPECT_EQ(fs.Find("KALOUSER.LOG")->size(), 50u);
}

}  // namespace
}  // namespace kalo
