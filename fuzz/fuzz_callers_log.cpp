// Fuzzes the callers-log scan and the classification of its lines: the
// input is the callers log, run whole after a state of late May with 20
// calls counted up to call 110 (so calls up to 110 are passed over, and a
// June call after them starts the month change).
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kalo::fuzzing;
  kalo::MemoryFileSystem fs;
  AddFolders(fs);
  fs.SetFile("KALOSCOP.CFG", FullConfiguration());
  fs.SetFile("KALOSCOP.DAT", MayState());
  fs.SetFile("SF\\CALLERS.LOG", std::string(reinterpret_cast<const char*>(data), size));
  RunOver(fs);
  return 0;
}
