// KALOSCAN.DAT: where the last run's scan stopped, for the state it saved.

#include <gtest/gtest.h>

#include <string>

#include "files/scan_resume_file.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

ScanResume Sample() {
  ScanResume r;
  r.offset = 61744675;
  r.headFingerprint = 0xc8540206833ba19dull;
  // The leading zero digits check that the file pads a fingerprint to 16 hex digits: this one is
  // saved as 00b959e7574e9720.
  r.tailFingerprint = 0x00b959e7574e9720ull;
  r.callRecords = 200000;
  r.lastCallNumber = 12345679;  // past 10,000,000: every digit counts
  // 1.5 is exact in binary, so the float comes back equal from its text and can be compared
  // without a tolerance.
  r.callNumberBefore = 1.5f;
  r.anyLogon = true;
  r.lowestCallNumber = 1000;
  return r;
}

// Compares field by field so that a failure shows which value was lost; a field added to
// ScanResume needs a line here and a value in Sample.
void ExpectSame(const ScanResume& a, const ScanResume& b) {
  EXPECT_EQ(a.offset, b.offset);
  EXPECT_EQ(a.headFingerprint, b.headFingerprint);
  EXPECT_EQ(a.tailFingerprint, b.tailFingerprint);
  EXPECT_EQ(a.callRecords, b.callRecords);
  EXPECT_EQ(a.lastCallNumber, b.lastCallNumber);
  EXPECT_EQ(a.callNumberBefore, b.callNumberBefore);
  EXPECT_EQ(a.anyLogon, b.anyLogon);
  EXPECT_EQ(a.lowestCallNumber, b.lowestCallNumber);
}

TEST(ScanResumeFile, ReadsBackWhatWasSavedWithTheSameStateOnly) {
  MemoryFileSystem fs;
  // With no file there yet, loading gives an empty result.
  EXPECT_FALSE(LoadScanResume(fs, 7));
  SaveScanResume(fs, Sample(), 0xfeedull);
  const std::optional<ScanResume> loaded = LoadScanResume(fs, 0xfeedull);
  ASSERT_TRUE(loaded);
  ExpectSame(*loaded, Sample());
  EXPECT_EQ(*fs.Find("KALOSCAN.DAT"),
            "KALOSCOPE RESUME 1\r\nSTATE 000000000000feed\r\n"
            "LOG 61744675 c8540206833ba19d 00b959e7574e9720\r\nCALLS 200000 12345679 1.5\r\nLOWEST 1 1000\r\n");
  // Another state: the point belongs to a state that is no longer there.
  EXPECT_FALSE(LoadScanResume(fs, 0xfeeeull));
  RemoveScanResume(fs);
  EXPECT_FALSE(fs.Find("KALOSCAN.DAT"));
  RemoveScanResume(fs);  // already gone
}

TEST(ScanResumeFile, AnythingButTheWholeFileIsNoResumePoint) {
  MemoryFileSystem fs;
  SaveScanResume(fs, Sample(), 1);
  const std::string whole = *fs.Find("KALOSCAN.DAT");
  // Runs from the empty file to one lacking just its final LF, so even a missing line end voids
  // the point.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    fs.SetFile("KALOSCAN.DAT", whole.substr(0, cut));
    EXPECT_FALSE(LoadScanResume(fs, 1)) << cut;
  }
  for (const char* odd : {"LOWEST 2 1000", "LOWEST 1 x", "LOWEST 1 1000 9", "LOWEST  1 1000"}) {
    std::string bytes = whole;
    // 13 is the length of "LOWEST 1 1000"; the CR LF after it stays, so the refusal comes from the
    // line's own text.
    bytes.replace(bytes.find("LOWEST"), 13, odd);
    fs.SetFile("KALOSCAN.DAT", bytes);
    EXPECT_FALSE(LoadScanResume(fs, 1)) << odd;
  }
  fs.SetFile("KALOSCAN.DAT", whole + "more\r\n");
  EXPECT_FALSE(LoadScanResume(fs, 1));
}

}  // namespace
}  // namespace kalo
