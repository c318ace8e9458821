// Fuzzes the state file reader: the input holds KALOSCOP.DAT, KALOBULL.LOG
// and KALODOOR.LOG (parts separated by "@@@@"), run whole, so that
// the counters read reach every bulletin and the state save.
#include "fuzz_support.h"

namespace {

const char* const kLog =
    "CALLER # 111\r\n"
    "JOHN SMITH called at 09:05:10 on 06-02-93 at 2400 Baud.\r\n"
    "Bulletin #   1 read at 09:06:00\r\n"
    "Door Bulletin #   7 read at 09:07:00\r\n"
    "Executed Door LORD at 09:08:00\r\n"
    "JOHN SMITH off at 09:20:10\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kalo::fuzzing;
  std::vector<std::string> parts = SplitParts(data, size);
  kalo::MemoryFileSystem fs;
  AddFolders(fs);
  fs.SetFile("KALOSCOP.CFG", FullConfiguration());
  const char* const names[] = {"KALOSCOP.DAT", "KALOBULL.LOG", "KALODOOR.LOG"};
  for (size_t i = 0; i < parts.size() && i < 3; ++i) fs.SetFile(names[i], parts[i]);
  fs.SetFile("SF\\CALLERS.LOG", kLog);
  RunOver(fs, "06-02-1993");
  return 0;
}
