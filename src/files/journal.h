// KALOSCOP.JNL, the journal of a run (see run_transaction.h): its records,
// and how they are written and read back.
//
// A line is a record's key and fields, separated by tabs (a DOS path has
// no tab, but may have blanks), then a check: the CRC-32 of the check of
// the line before and of this line's text, in eight hexadecimal digits. So
// a line that was changed, dropped or added breaks the check of every line
// from there on, and the first line, which names the run, is covered by
// all of them. The journal is only ever appended to, a whole line at a
// time; a last line cut short (a kill or a power cut while it was written)
// is as if it was never written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

// The steps of a committed run, carried out in order.
struct ReplaceStep {  // the new file `temp` takes the place of `path`
  std::string temp;
  std::string path;
};
struct HandOverStep {  // the callers log's month end (RunTransaction::HandOverCallersLog)
  std::string log;
  std::string newLog;  // the new month, a file of the run
  std::string tail;    // a file of the run: what the board added beyond readUpTo
  uint64_t readUpTo = 0;
  std::string archive;
};
struct DeleteStep {
  std::string path;
};
using JournalStep = std::variant<ReplaceStep, HandOverStep, DeleteStep>;

// A file appended to in place, and its length before the run (-1: it did
// not exist).
struct NotedLength {
  std::string path;
  int64_t length = -1;
};

// How far the callers log's month end got: the tail file holds its first
// `tailLength` bytes, which the board wrote before `boardFrom` in the log;
// from `boardFrom` on the log holds only what the board wrote since.
struct HandOverSaved {
  uint64_t tailLength = 0;
  uint64_t boardFrom = 0;
};

// What a journal tells.
struct JournalContents {
  std::string runId;
  std::vector<std::string> temps;
  std::vector<NotedLength> lengths;
  std::vector<JournalStep> steps;
  bool committed = false;
  std::optional<HandOverSaved> saved;  // the last one
  std::optional<HandOverSaved> savedBefore;  // the one before it
  // The check of the stale end of the log about to be cut (see HandOver).
  std::optional<uint32_t> cutCheck;
  bool handedOver = false;
  // Where the whole lines end, and the check of the last one: what more
  // lines are appended after.
  uint64_t wholeLength = 0;
  uint32_t lastCheck = 0;
  // What the last whole line lacks of its line end ("\r\n", "\n" or
  // nothing), written before a line appended after it.
  std::string lineEndMissing;
};

// A journal read back: `damage` says what is wrong with one that cannot
// be trusted; `contents` is empty when it was cut short before its first
// line (nothing of the run needs undoing).
struct JournalReading {
  std::optional<JournalContents> contents;
  std::string damage;
};
JournalReading ParseJournal(std::string_view bytes);

// CRC-32 (as zip and PNG have it) of `bytes`, going on from `crc`.
uint32_t Crc32(std::string_view bytes, uint32_t crc = 0);

// The lines of a journal, with their checks chained.
class JournalLines {
 public:
  explicit JournalLines(uint32_t lastCheck = 0) : check_(lastCheck) {}
  std::string Header(std::string_view runId);
  std::string Temp(std::string_view path);
  std::string Length(const NotedLength& noted);
  std::string Step(const JournalStep& step);
  std::string Commit();
  std::string Saved(const HandOverSaved& saved);
  std::string Cut(uint32_t staleCheck);
  std::string HandedOver();
  // The check of the last line made.
  uint32_t Check() const { return check_; }

 private:
  std::string Line(std::initializer_list<std::string_view> fields);
  uint32_t check_;
};

}  // namespace kalo
