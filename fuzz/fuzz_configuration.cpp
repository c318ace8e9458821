// Fuzzes the configuration reader: the input is KALOSCOP.CFG, run whole
// over a small callers log, so that every setting reaches the bulletins.
#include "fuzz_support.h"

namespace {

const char* const kLog =
    "CALLER # 111\r\n"
    "JOHN SMITH called at 09:05:10 on 05-31-93 at 2400 Baud.\r\n"
    "Bulletin #   1 read at 09:06:00\r\n"
    "Door Bulletin #   2 read at 09:07:00\r\n"
    "Executed Door TW2002 at 09:08:00\r\n"
    "JOHN SMITH off at 09:20:10\r\n"
    "CALLER # 112\r\n"
    "MARY JONES called at 10:00:00 on 06-01-93 at 14400 Baud.\r\n"
    "NEW USER\r\n"
    "MARY JONES off at 10:30:00\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kalo::fuzzing;
  kalo::MemoryFileSystem fs;
  AddFolders(fs);
  fs.SetFile("KALOSCOP.CFG", std::string(reinterpret_cast<const char*>(data), size));
  fs.SetFile("KALOSCOP.DAT", MayState());
  fs.SetFile("SF\\CALLERS.LOG", kLog);
  RunOver(fs);
  return 0;
}
