// Shared by the fuzz targets: a BBS folder held in memory, built from a
// fuzz input, and a whole run over it with a fixed date and seed.
//
// Inputs that hold several files separate them with "@@@@": the bytes
// before the first one are the first file, and so on; missing parts are
// missing files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_sequence.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "testing/memory_file_system.h"

namespace kalo::fuzzing {

inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  for (;;) {
    size_t at = in.find("@@@@");
    parts.emplace_back(in.substr(0, at));
    if (at == std::string_view::npos) return parts;
    in.remove_prefix(at + 4);
  }
}

// A configuration with every bulletin in DISPLAY\ and the callers log at
// SF\CALLERS.LOG, test mode on.
inline std::string FullConfiguration() {
  return "BBSNAME=Fuzz Board\r\n"
         "CALLERS_LOG=SF\\CALLERS.LOG\r\n"
         "DISPLAY_DIR=DISPLAY\r\n"
         "DOWNLOAD_MONTH_BULL=POPULAR\r\nDOWNLOAD_1000_BULL=TOP1000\r\nDOORUSE_BULL=DOORS\r\n"
         "MAINBULL_BULL=MAINBULL\r\nDOORBULL_BULL=DOORBULL\r\nSTATS_BULL=STATS\r\n"
         "TIME_BULL=TIMES\r\nNEWUSER_BULL=NEWUSERS\r\nUP_DOWN_BULL=UPDOWN\r\n"
         "ALL_CALLER_BULL=CALLERS\r\nTOP_DOOR_USER_BULL=TOPDOOR\r\nTOP_HOUR_USER_BULL=TOPHOURS\r\n"
         "DOOR_TW2002=Trade Wars\r\nDOOR_LORD=Legend of the Red Dragon\r\n"
         "MBULL_1=News\r\nDBULL_2=Door News\r\nTEST=ON\r\nLOCAL_CALLS=Y\r\n";
}

inline void AddFolders(MemoryFileSystem& fs) {
  fs.AddFolder("SF");
  fs.AddFolder("DISPLAY");
}

// A state of late May 1993 with 20 calls counted up to call 110, so that
// a June call in the log starts the month change.
inline std::string MayState() {
  return " 110, 110\r\n 930501, 905, 28\r\n 930528, 0\r\n"
         " 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0\r\n"
         " 0, 3, 3, 3, 3, 3, 3, 2\r\n"
         " 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
         " 20, 12, 2, 1, 3, 1, 0, 0, 0, 4, 1, 6, 1, 9, 2, 0, 0, 0, 1, 0, 0, 0\r\n"
         " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n"
         " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0\r\n";
}

// One run over the folder; a run that stops with a RunError is an
// expected outcome.
inline RunOutcome RunOver(MemoryFileSystem& fs, const char* today = "06-01-1993") {
  Console console;
  FixedClock clock(today);
  Random random(11);
  return RunKaloscope(fs, console, clock, random);
}

}  // namespace kalo::fuzzing
