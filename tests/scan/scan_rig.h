// What the scan is handed, held in memory: the tables, settings and state
// of a fresh run, its files, and the console with the text area the run
// sets before the scan (rows 10 to 22).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/operator_lists.h"
#include "files/user_file.h"
#include "files/user_totals.h"
#include "model/download_table.h"
#include "model/month_state.h"
#include "model/settings.h"
#include "model/tables.h"
#include "model/user_record.h"
#include "platform/console.h"
#include "platform/line_reader.h"
#include "scan/scanner.h"
#include "testing/dos_text.h"
#include "testing/memory_file_system.h"

namespace kalo::testing {

struct ScanRig {
  MemoryFileSystem fs;
  Console console;
  Settings settings;
  MonthlyState state;
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  DownloadTable downloads;

  ScanRig() {
    settings.callersLog = "CALLERS.LOG";
    console.SetTextArea(10, 22);
    console.SetColor({Color::White, Color::Blue});
  }

  // What the scan reads and updates, with the given lists and user totals.
  ScanInput Input(OperatorLists& lists, UserTotals& users) {
    return {settings, state, doors, bulletins, downloads, lists, users, fs, console, settings.callersLog};
  }

  // The log read to its end, every line (a finished month's log), in the
  // scan's own thread.
  static ScanOptions WholeLog() {
    ScanOptions options;
    options.liveLog = false;
    options.readAhead = LineReader::ReadAhead::No;
    return options;
  }
  // The log as a run reads a board's log: a call still going on and a last
  // line without its line end wait for the next run.
  static ScanOptions LiveLog(std::optional<ScanResume> resume = {}) {
    ScanOptions options;
    options.readAhead = LineReader::ReadAhead::No;
    options.resume = std::move(resume);
    return options;
  }

  // One scan over `log` (the bytes of the callers log), as a run makes it:
  // the lists and the user totals are opened for the scan and closed after
  // it.
  ScanResult Scan(const std::string& log, const ScanOptions& options = WholeLog()) {
    fs.SetFile("CALLERS.LOG", log);
    OperatorLists lists(fs);
    UserTotals users(fs);
    const ScanResult result = ScanCallersLog(Input(lists, users), options);
    lists.Close();
    console.WriteWaitingLines();
    return result;
  }

  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : std::string();
  }

  // The text of `row` from `column` on, blanks at the end removed (the
  // lines that wait written first).
  std::string Row(int row, int column = 1) {
    console.WriteWaitingLines();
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

// The record's 50 bytes in KALOUSER.LOG.
inline std::string UserBytes(const UserRecord& r) {
  std::string bytes(kUserRecordSize, '\0');
  EncodeUserRecord(r, bytes.data());
  return bytes;
}

}  // namespace kalo::testing
