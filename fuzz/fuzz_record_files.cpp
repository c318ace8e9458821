// Fuzzes the record-file loaders: the input holds KALOUSER.LOG,
// KALODN01.LOG, KALODN02.LOG, KALODN03.LOG, KALODN1K.LOG and KALONEWU.LST
// (parts separated by "@@@@"). The run is a month-change run, so the
// users are loaded, ranked and saved, the month's downloads sorted and
// saved, and last month's merged into the top-1000 list.
#include "fuzz_support.h"

namespace {

const char* const kLog =
    "CALLER # 111\r\n"
    "JOHN SMITH called at 09:05:10 on 05-31-93 at 2400 Baud.\r\n"
    "Download  C:\\FILES\\TETRIS.ZIP  Zmodem\r\n"
    "Uploaded NEWGAME.ZIP 123456 bytes\r\n"
    "  A new game\r\n"
    "JOHN SMITH off at 09:20:10\r\n"
    "CALLER # 112\r\n"
    "MARY JONES called at 10:00:00 on 06-01-93 at 2400 Baud.\r\n"
    "MARY JONES off at 10:30:00\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kalo::fuzzing;
  std::vector<std::string> parts = SplitParts(data, size);
  kalo::MemoryFileSystem fs;
  AddFolders(fs);
  fs.SetFile("KALOSCOP.CFG", FullConfiguration());
  fs.SetFile("KALOSCOP.DAT", MayState());
  const char* const names[] = {"KALOUSER.LOG", "KALODN01.LOG", "KALODN02.LOG",
                               "KALODN03.LOG", "KALODN1K.LOG", "KALONEWU.LST"};
  for (size_t i = 0; i < parts.size() && i < 6; ++i) fs.SetFile(names[i], parts[i]);
  fs.SetFile("SF\\CALLERS.LOG", kLog);
  RunOver(fs);
  return 0;
}
