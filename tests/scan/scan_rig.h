// A run held in memory for the scanner, classifier and download tests: the
// tables of a fresh run, the text area the driver sets before the scan,
// and the settings and state filled by hand.
#pragma once

#include <memory>
#include <string>

#include "callerlog/log_line_facts.h"
#include "callerlog/scan_state.h"
#include "callerlog/scanner.h"
#include "config/settings.h"
#include "datafiles/user_record.h"
#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "testing/memory_file_system.h"
#include "platform/text_file.h"

namespace kalo::testing {

struct ScanRig {
  MemoryFileSystem fs;
  Console console;
  FixedClock clock{"06-15-1993"};
  Random random{1};
  Run run{fs, console, clock, random};

  ScanRig() {
    run.doors = NewDoorTable();
    run.bulletins = NewBulletinTable();
    run.downloads.table.assign(kTableCapacity + 1, DownloadEntry{});
    run.settings.CALLERS_LOG = "CALLERS.LOG";
    console.SetTextArea(10, 22);
    console.SetColor(15, 1);
  }

  // One scan over `log` (the bytes of the callers log), as the driver runs
  // it; with `readAhead`, the log read ahead and its lines marked as the
  // driver has them.
  void Scan(const std::string& log, bool readAhead = false) {
    fs.SetFile("CALLERS.LOG", log);
    auto uploads = fs.OpenWrite("KALOUPLD.LST", WriteMode::Append);
    LineReader reader = readAhead
                            ? LineReader(fs.OpenRead("CALLERS.LOG"), LineReader::ReadAhead::Yes, InspectLogLine)
                            : LineReader(fs.OpenRead("CALLERS.LOG"));
    ScanCallersLog(run, reader, *uploads);
    uploads->Close();
  }

  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : std::string();
  }

  // The text of `row` from `column` on, blanks at the end removed.
  std::string Row(int row, int column = 1) const {
    std::string t = console.RowText(row).substr(static_cast<size_t>(column - 1));
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
};

// Record `n` (from 1) of KALOUSER.LOG's bytes.
inline UserRecord UserAt(const std::string& bytes, size_t n) {
  return DecodeUserRecord(bytes.data() + (n - 1) * kUserRecordSize);
}

inline std::string NameOf(const UserRecord& r) { return std::string(r.userName, 30); }

}  // namespace kalo::testing
