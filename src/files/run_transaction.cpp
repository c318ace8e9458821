#include "files/run_transaction.h"

#include <algorithm>
#include <set>

#include "platform/stop_signals.h"
#include "text/basic_text.h"

namespace kalo {

namespace {

// The most bytes a file is copied or compared by at a time.
constexpr size_t kPiece = size_t{1} << 20;
// How much of the finished month's log tells it from the new one.
constexpr uint64_t kHeadBytes = 4096;
// No run writes a journal near this size: a larger one is no journal.
constexpr uint64_t kLargestJournal = uint64_t{64} << 20;

// ---------------------------------------------------------------- journal

// An earlier run's journal as the next run finds it.
struct Found {
  bool present = false;
  std::optional<JournalContents> contents;  // empty: cut short before its first line
  std::string refusal;                      // why it is refused, if it is
};

std::string ReadAll(FileSystem& disk, const std::string& path) {
  auto in = disk.OpenRead(path);
  std::string bytes, piece(1 << 16, '\0');
  for (size_t n; (n = in->Read(piece.data(), piece.size())) > 0;) bytes.append(piece.data(), n);
  return bytes;
}

// The first path of the journal that is not one of the run's own files.
std::optional<std::string> Stranger(const JournalContents& j, const BoardOnDisk& board) {
  const auto temp = [&](const std::string& p) { return board.IsTemporary(p, j.runId); };
  for (const std::string& t : j.temps) {
    if (!temp(t)) return t;
  }
  for (const NotedLength& n : j.lengths) {
    if (!board.Owns(n.path)) return n.path;
  }
  for (const JournalStep& step : j.steps) {
    if (const auto* r = std::get_if<ReplaceStep>(&step)) {
      if (!temp(r->temp)) return r->temp;
      if (!board.Owns(r->path)) return r->path;
    } else if (const auto* d = std::get_if<DeleteStep>(&step)) {
      if (!board.Owns(d->path)) return d->path;
    } else {
      const auto& h = std::get<HandOverStep>(step);
      if (!board.IsCallersLog(h.log)) return h.log;
      if (!temp(h.newLog)) return h.newLog;
      if (!temp(h.tail)) return h.tail;
      if (!board.IsArchive(h.archive)) return h.archive;
    }
  }
  return std::nullopt;
}

Found FindJournal(FileSystem& disk, const BoardOnDisk& board) {
  Found found;
  const EntryKind kind = disk.Kind(RunTransaction::kJournal);
  if (kind == EntryKind::Missing) return found;
  found.present = true;
  if (kind != EntryKind::File) {
    found.refusal = "is not a plain file (a link, a folder, a pipe or a device)";
    return found;
  }
  if (disk.FileSize(RunTransaction::kJournal).value_or(0) > kLargestJournal) {
    found.refusal = "is larger than any journal of a run";
    return found;
  }
  JournalReading reading = ParseJournal(ReadAll(disk, RunTransaction::kJournal));
  if (!reading.damage.empty()) {
    found.refusal = "is damaged: " + reading.damage;
    return found;
  }
  found.contents = std::move(reading.contents);
  if (found.contents) {
    if (auto path = Stranger(*found.contents, board)) {
      found.refusal = "names " + *path + ", which is not one of the board's files (was KALOSCOP.CFG changed since?)";
    }
  }
  return found;
}

[[noreturn]] void Refuse(const Found& found) {
  std::string what = "the journal of an earlier run " + found.refusal + "; nothing was changed. Restore " +
                     RunTransaction::kJournal + " from a copy, or delete it";
  if (found.contents) what += " and the run's temporary files (KS" + found.contents->runId + ".* beside the board's files)";
  throw RunError(RunTransaction::kJournal, what + " to start the next run from the files as they are");
}

// Appends lines to an earlier run's journal (or to this run's after its
// commit point), each time flushed to the disk.
class JournalAppender {
 public:
  JournalAppender(FileSystem& disk, uint64_t wholeLength, uint32_t lastCheck, std::string lineEndMissing = {})
      : disk_(disk), wholeLength_(wholeLength), lines_(lastCheck), lineEndMissing_(std::move(lineEndMissing)) {}
  JournalLines& Lines() { return lines_; }
  void Add(const std::string& line) {
    if (!out_) {
      // A line cut short at the end goes first, so that the new line is
      // read as a line of its own.
      if (disk_.FileSize(RunTransaction::kJournal).value_or(0) > wholeLength_) {
        auto file = disk_.OpenRandom(RunTransaction::kJournal);
        file->Truncate(wholeLength_);
        file->Close();
      }
      out_ = disk_.OpenWrite(RunTransaction::kJournal, WriteMode::Append);
      // A last line whose line end was lost gets it back first.
      if (!lineEndMissing_.empty()) out_->Write(lineEndMissing_);
    }
    out_->Write(line);
    out_->Sync();
  }
  void Close() {
    if (out_) out_->Close();
    out_.reset();
  }

 private:
  FileSystem& disk_;
  uint64_t wholeLength_;
  JournalLines lines_;
  std::string lineEndMissing_;
  std::unique_ptr<WriteStream> out_;
};

void SyncFolders(FileSystem& disk, const std::vector<std::string>& folders) { disk.SyncToDisk({}, folders); }

// ---------------------------------------------------------------- month end

// Bytes `from` to `to` of a file, a piece at a time, to `take`.
template <typename Take>
void ReadRange(RandomFile& file, uint64_t from, uint64_t to, Take take) {
  std::string piece;
  for (uint64_t at = from; at < to;) {
    piece.resize(static_cast<size_t>(std::min<uint64_t>(to - at, kPiece)));
    const size_t got = file.ReadAt(at, piece.data(), piece.size());
    if (got == 0) break;
    piece.resize(got);
    take(piece);
    at += got;
  }
}

// The check of what is left of the finished month at the end of the log,
// before it is cut: its length and its first bytes.
uint32_t StaleCheck(RandomFile& log, uint64_t from, uint64_t to) {
  uint32_t crc = Crc32(std::to_string(to - from));
  ReadRange(log, from, std::min(to, from + kHeadBytes), [&](const std::string& piece) { crc = Crc32(piece, crc); });
  return crc;
}

// The callers log at the commit of a month-change run: it keeps its
// identity (the board may hold it open) and comes to hold the new month,
// then everything the board wrote beyond the part the run read, also while
// this goes on.
//
// The log is rewritten in place, never below what the board wrote and not
// yet saved: the board's bytes beyond `readUpTo` are first copied to the
// tail file (flushed, with a SAVED line in the journal saying how far);
// the new content (the new month, then the tail) is written from the
// log's start, below them; bytes the board adds meanwhile are taken into
// the tail in their turn; at last what is left of the finished month at
// the end is cut off. A board that appends writes its lines after the new
// content, and the only moment its bytes could be missed is between the
// last look at the log's length and the cut (one system call). When the
// new content is longer than all the board had written, the log is first
// grown to its length, so that the board's next lines land after it.
//
// Every stage can be repeated from the journal's marks: a run stopped
// here (a kill, a power cut) is finished by the next.
class HandOver {
 public:
  HandOver(FileSystem& disk, const HandOverStep& step, const JournalContents& j, JournalAppender& journal)
      : disk_(disk), s_(step), j_(j), journal_(journal) {}

  void Run() {
    if (disk_.Kind(s_.newLog) != EntryKind::File) {
      throw RunError(s_.newLog, "is missing, so the callers log " + s_.log + " cannot be given the new month");
    }
    newSize_ = *disk_.FileSize(s_.newLog);
    log_ = disk_.OpenRandom(s_.log);
    newLog_ = disk_.OpenRandom(s_.newLog);
    if (j_.saved) {
      saved_ = *j_.saved;
      if (disk_.FileSize(s_.tail).value_or(0) < saved_.tailLength) {
        throw RunError(s_.tail, "holds less than the journal says; the callers log " + s_.log + " is left as it is");
      }
      tail_ = disk_.OpenRandom(s_.tail);
      if (tail_->Size() > saved_.tailLength) tail_->Truncate(saved_.tailLength);
      if (!j_.cutCheck && !GrowthMade()) saved_ = *j_.savedBefore;
    } else {
      SaveTail();
    }
    bool done = false;
    if (j_.cutCheck) {
      // Stopped at the cut: made, unless the finished month's end is
      // still there.
      Write(0, Planned());
      const uint64_t size = log_->Size();
      done = !(size >= saved_.boardFrom && StaleCheck(*log_, Planned(), saved_.boardFrom) == *j_.cutCheck);
    }
    if (!done) Rewrite();
    log_->Sync();
    log_->Close();
    tail_->Close();
    newLog_->Close();
    journal_.Add(journal_.Lines().HandedOver());
  }

 private:
  uint64_t Planned() const { return newSize_ + saved_.tailLength; }

  // The first time: the log must still be the finished month, as the
  // archive holds it; what follows `readUpTo` goes to the tail file.
  void SaveTail() {
    if (disk_.Kind(s_.archive) != EntryKind::File) {
      throw RunError(s_.archive, "is missing, so the callers log " + s_.log + " is left as it is and the new month is in " +
                                     s_.newLog);
    }
    const uint64_t size = log_->Size();
    std::string head(static_cast<size_t>(std::min(s_.readUpTo, kHeadBytes)), '\0');
    {
      auto archived = disk_.OpenRandom(s_.archive);
      head.resize(archived->ReadAt(0, head.data(), head.size()));
    }
    std::string mine(head.size(), '\0');
    mine.resize(log_->ReadAt(0, mine.data(), mine.size()));
    if (size < s_.readUpTo || mine != head || head.size() != std::min(s_.readUpTo, kHeadBytes)) {
      throw RunError(s_.log, "is not the finished month's log any more; it is left as it is, the finished month is in " +
                                 s_.archive + " and the new month in " + s_.newLog);
    }
    {
      auto out = disk_.OpenWrite(s_.tail, WriteMode::Truncate);
      out->Close();
    }
    tail_ = disk_.OpenRandom(s_.tail);
    saved_ = {0, s_.readUpTo};
    TakeIn(size);
  }

  // After a mark that the log grows to the new content's length (the mark
  // before it has the same tail and an earlier end of the board's bytes):
  // whether the log grew before the run stopped. It did when its bytes
  // from the earlier end on are the new content's (written from the start)
  // or NUL bytes; else the board's bytes begin at the earlier end (a board
  // that appends writes no NUL byte where a line begins).
  bool GrowthMade() {
    if (!j_.savedBefore || j_.savedBefore->tailLength != saved_.tailLength ||
        j_.savedBefore->boardFrom >= saved_.boardFrom) {
      return true;
    }
    const uint64_t from = j_.savedBefore->boardFrom;
    const uint64_t to = std::min(saved_.boardFrom, log_->Size());
    if (to <= from) return true;
    std::string found(static_cast<size_t>(to - from), '\0');
    found.resize(log_->ReadAt(from, found.data(), found.size()));
    std::string planned;
    ReadRange(*newLog_, std::min(from, newSize_), std::min(to, newSize_),
              [&](const std::string& piece) { planned += piece; });
    if (to > newSize_) {
      ReadRange(*tail_, std::max(from, newSize_) - newSize_, to - newSize_,
                [&](const std::string& piece) { planned += piece; });
    }
    for (size_t k = 0; k < found.size(); ++k) {
      if (found[k] != '\0' && (k >= planned.size() || found[k] != planned[k])) return false;
    }
    return true;
  }

  // The board's bytes from `saved_.boardFrom` to `to` go to the end of the
  // tail file, which is flushed before the journal says so.
  void TakeIn(uint64_t to) {
    ReadRange(*log_, saved_.boardFrom, to, [&](const std::string& piece) {
      tail_->WriteAt(saved_.tailLength, piece);
      saved_.tailLength += piece.size();
      saved_.boardFrom += piece.size();
    });
    saved_.boardFrom = to;
    tail_->Sync();
    journal_.Add(journal_.Lines().Saved(saved_));
  }

  // Bytes `from` to `to` of the new content (the new month, then the
  // tail) in their place in the log.
  void Write(uint64_t from, uint64_t to) {
    if (from < newSize_) {
      ReadRange(*newLog_, from, std::min(to, newSize_), [&](const std::string& piece) {
        log_->WriteAt(from, piece);
        from += piece.size();
      });
    }
    if (to > newSize_) {
      uint64_t at = std::max(from, newSize_);
      ReadRange(*tail_, at - newSize_, to - newSize_, [&](const std::string& piece) {
        log_->WriteAt(at, piece);
        at += piece.size();
      });
    }
  }

  void Rewrite() {
    uint64_t written = 0;  // of the new content, in place
    for (;;) {
      if (Planned() > saved_.boardFrom) {
        // Longer than all the board wrote: the log grows to the new
        // content's length first, and the board writes after it.
        const uint64_t size = log_->Size();
        if (size > saved_.boardFrom) {
          TakeIn(size);
          continue;
        }
        const HandOverSaved grown{saved_.tailLength, Planned()};
        journal_.Add(journal_.Lines().Saved(grown));
        // The board may have written while the mark was flushed.
        const uint64_t now = log_->Size();
        if (now > saved_.boardFrom) {
          TakeIn(now);
          continue;
        }
        log_->Truncate(Planned());
        saved_ = grown;
      }
      Write(written, Planned());
      written = Planned();
      const uint64_t size = log_->Size();
      if (size > saved_.boardFrom) {
        TakeIn(size);
        continue;
      }
      // Shorter than the mark: cut at an earlier try; what follows the
      // new content the board wrote since.
      if (size < saved_.boardFrom || saved_.boardFrom == Planned()) return;
      journal_.Add(journal_.Lines().Cut(StaleCheck(*log_, Planned(), saved_.boardFrom)));
      // The board may have written while the mark was flushed: then its
      // bytes are taken in first (a SAVED mark after the CUT one undoes it).
      const uint64_t now = log_->Size();
      if (now > saved_.boardFrom) {
        TakeIn(now);
        continue;
      }
      log_->Truncate(Planned());
      return;
    }
  }

  FileSystem& disk_;
  const HandOverStep& s_;
  const JournalContents& j_;
  JournalAppender& journal_;
  uint64_t newSize_ = 0;
  HandOverSaved saved_;
  std::unique_ptr<RandomFile> log_, newLog_, tail_;
};

// ---------------------------------------------------------------- finishing, undoing

// Carries out the steps of a committed run, then deletes its new files and
// its journal. Throws RunError (the journal kept) when a step cannot be
// carried out.
void Complete(FileSystem& disk, const BoardOnDisk& board, const JournalContents& j, JournalAppender& journal) {
  const char* const kept = "; the run's results are kept for the next run to put in place";
  for (const JournalStep& step : j.steps) {
    if (const auto* r = std::get_if<ReplaceStep>(&step)) {
      if (disk.Kind(r->temp) == EntryKind::File && !disk.Replace(r->temp, r->path)) {
        throw RunError(r->path, std::string("cannot be replaced") + kept);
      }
    }
  }
  for (const JournalStep& step : j.steps) {
    if (const auto* h = std::get_if<HandOverStep>(&step)) {
      if (j.handedOver) continue;
      // The new names are on the disk before the callers log is rewritten:
      // its finished month is in the archive now.
      SyncFolders(disk, board.Files().Folders());
      HandOver(disk, *h, j, journal).Run();
    }
  }
  for (const JournalStep& step : j.steps) {
    if (const auto* d = std::get_if<DeleteStep>(&step)) {
      if (disk.Exists(d->path) && !disk.Remove(d->path)) throw RunError(d->path, std::string("cannot be deleted") + kept);
    }
  }
  journal.Close();
  // The run's new files that are left (a repeated step found its file in
  // place); one that cannot go now, a later run removes.
  for (const std::string& temp : board.Temporaries(j.runId)) disk.Remove(temp);
  SyncFolders(disk, board.Files().Folders());
  if (!disk.Remove(RunTransaction::kJournal)) {
    throw RunError(RunTransaction::kJournal, "cannot be deleted; the next run finishes the earlier run's work again");
  }
}

// Undoes a run that did not commit: the lists cut back, the new files
// deleted. Gives what could not be undone ("" when all was).
std::string Undo(FileSystem& disk, const std::vector<NotedLength>& lengths, const std::vector<std::string>& temps) {
  std::string failed;
  for (const NotedLength& noted : lengths) {
    try {
      const std::optional<uint64_t> size = disk.FileSize(noted.path);
      if (!size) continue;
      if (noted.length < 0) {
        if (!disk.Remove(noted.path)) failed = noted.path + " cannot be deleted";
      } else if (*size > static_cast<uint64_t>(noted.length)) {
        auto file = disk.OpenRandom(noted.path);
        file->Truncate(static_cast<uint64_t>(noted.length));
        file->Sync();
        file->Close();
      }
    } catch (const RunError& e) {
      failed = e.what();
    }
  }
  for (const std::string& temp : temps) {
    try {
      if (disk.Exists(temp) && !disk.Remove(temp)) failed = temp + " cannot be deleted";
    } catch (const RunError& e) {
      failed = e.what();
    }
  }
  return failed;
}

// The names a journal's undoing acts on: its noted temporary files and
// those of its run's name pattern in the board's folders.
std::vector<std::string> TempsOf(const JournalContents& j, const BoardOnDisk& board) {
  std::vector<std::string> temps = j.temps;
  for (std::string& t : board.Temporaries(j.runId)) temps.push_back(std::move(t));
  return temps;
}

// A stream of a file on the disk that stops when a signal asks the run to.
class CheckedReadStream : public ReadStream {
 public:
  explicit CheckedReadStream(std::unique_ptr<ReadStream> inner) : inner_(std::move(inner)) {}
  size_t Read(char* buffer, size_t n) override {
    if (int signal = StopSignal()) throw RunError("", "stopped by " + StopSignalName(signal));
    return inner_->Read(buffer, n);
  }
  void Seek(uint64_t offset) override { inner_->Seek(offset); }

 private:
  std::unique_ptr<ReadStream> inner_;
};

// A list appended to in place: its noted length is on the disk before its
// first new bytes are written.
class ListStream : public WriteStream {
 public:
  ListStream(std::unique_ptr<WriteStream> inner, RunTransaction& run) : inner_(std::move(inner)), run_(run) {}
  void Write(std::string_view bytes) override {
    run_.SyncJournal();
    inner_->Write(bytes);
  }
  void Sync() override { inner_->Sync(); }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<WriteStream> inner_;
  RunTransaction& run_;
};

// A file of the disk that the run only reads.
class ReadOnlyRandomFile : public RandomFile {
 public:
  ReadOnlyRandomFile(std::unique_ptr<RandomFile> inner, std::string path)
      : inner_(std::move(inner)), path_(std::move(path)) {}
  uint64_t Size() override { return inner_->Size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t n) override { return inner_->ReadAt(offset, buffer, n); }
  // Records are never written in place in a run (files are written whole).
  void WriteAt(uint64_t, std::string_view) override { throw RunError(path_, "cannot be written in place in a run"); }
  void Truncate(uint64_t) override { throw RunError(path_, "cannot be cut in place in a run"); }
  void Sync() override {}
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<RandomFile> inner_;
  std::string path_;
};

}  // namespace

// ---------------------------------------------------------------- recovery

RunTransaction::Waiting RunTransaction::Inspect(FileSystem& disk, const BoardFiles& board) {
  const BoardOnDisk onDisk(board, disk);
  const Found found = FindJournal(disk, onDisk);
  Waiting waiting;
  if (!found.refusal.empty()) {
    waiting.state = Waiting::State::Refused;
    waiting.reason = found.refusal;
  } else if (found.present) {
    waiting.state = found.contents && found.contents->committed ? Waiting::State::Committed
                                                                 : Waiting::State::Uncommitted;
  }
  return waiting;
}

RunTransaction::Leftover RunTransaction::Recover(FileSystem& disk, const BoardFiles& board) {
  const BoardOnDisk onDisk(board, disk);
  const Found found = FindJournal(disk, onDisk);
  if (!found.refusal.empty()) Refuse(found);
  Leftover leftover = Leftover::None;
  if (found.present && found.contents && found.contents->committed) {
    const JournalContents& j = *found.contents;
    JournalAppender journal(disk, j.wholeLength, j.lastCheck, j.lineEndMissing);
    Complete(disk, onDisk, j, journal);
    leftover = Leftover::Completed;
  } else if (found.present) {
    // Stopped before its commit point (perhaps before its first line
    // reached the disk: then no list grew, and its new files are found by
    // their names).
    if (found.contents) {
      const std::string failed = Undo(disk, found.contents->lengths, TempsOf(*found.contents, onDisk));
      if (!failed.empty()) {
        throw RunError(kJournal, "the earlier run that stopped before saving its results cannot be undone (" + failed +
                                     "); the journal is kept for the next run to try again");
      }
    }
    SyncFolders(disk, board.Folders());
    if (!disk.Remove(kJournal)) throw RunError(kJournal, "cannot be deleted; the next run undoes the earlier run again");
    leftover = Leftover::Undone;
  }
  // Temporary files that no journal accounts for: of runs that stopped
  // before their journal reached the disk.
  for (const std::string& temp : onDisk.Temporaries({})) disk.Remove(temp);
  return leftover;
}

// ---------------------------------------------------------------- the run

RunTransaction::RunTransaction(FileSystem& disk, std::string runId) : disk_(disk), runId_(std::move(runId)) {}

RunTransaction::~RunTransaction() {
  if (state_ == State::Open) Rollback();
}

void RunTransaction::Journal(const std::string& line) {
  if (!journal_) throw RunError(kJournal, "the run's journal is not open");
  journal_->Write(line);
  journalBytes_ += line.size();
  journalDirty_ = true;
}

void RunTransaction::SyncJournal() {
  if (!journal_) throw RunError(kJournal, "the run's journal is not open");
  // The lines and, the first time, the journal's name, side by side.
  if (journalDirty_ || !journalNameSynced_) {
    disk_.SyncToDisk(journalDirty_ ? std::vector<std::string>{kJournal} : std::vector<std::string>{},
                     journalNameSynced_ ? std::vector<std::string>{} : std::vector<std::string>{DosDirectory(kJournal)});
    journalDirty_ = false;
    journalNameSynced_ = true;
  }
}

void RunTransaction::Begin(const BoardFiles& board) {
  board_ = board;
  // Never through a link or onto anything but a plain file.
  const EntryKind kind = disk_.Kind(kJournal);
  if (kind != EntryKind::Missing && kind != EntryKind::File) {
    throw RunError(kJournal, "is not a plain file (a link, a folder, a pipe or a device); delete it");
  }
  journal_ = disk_.OpenWrite(kJournal, WriteMode::Truncate);
  state_ = State::Open;
  Journal(lines_.Header(runId_));
}

void RunTransaction::CheckStop() const {
  if (int signal = StopSignal()) throw RunError("", "stopped by " + StopSignalName(signal));
}

RunTransaction::Staged* RunTransaction::Find(const std::string& path) {
  auto it = staged_.find(DosPathKey(path));
  return it == staged_.end() ? nullptr : &it->second;
}

RunTransaction::Staged& RunTransaction::Stage(const std::string& path) {
  Staged& s = staged_[DosPathKey(path)];
  s.path = path;
  return s;
}

std::string RunTransaction::NewTemp(const std::string& path) {
  const std::string folder = DosDirectory(path);
  std::string temp;
  do {
    temp = TemporaryName(folder, runId_, ++tempCount_);
  } while (disk_.Kind(temp) != EntryKind::Missing);
  Journal(lines_.Temp(temp));
  temps_.push_back(temp);
  return temp;
}

void RunTransaction::NoteLength(const std::string& path) {
  const std::string key = DosPathKey(path);
  if (lengths_.count(key)) return;
  const std::optional<uint64_t> size = disk_.FileSize(path);
  const NotedLength noted{path, size ? static_cast<int64_t>(*size) : -1};
  Journal(lines_.Length(noted));
  lengths_[key] = noted;
}

void RunTransaction::CheckWritable(const std::string& path) {
  if (!Find(path) && !disk_.Writable(path)) {
    throw RunError(path, "cannot be written (the file is read-only)");
  }
}

bool RunTransaction::Exists(const std::string& path) {
  if (const Staged* s = Find(path)) return s->present;
  return disk_.Exists(path);
}

EntryKind RunTransaction::Kind(const std::string& path) {
  if (const Staged* s = Find(path)) return s->present ? EntryKind::File : EntryKind::Missing;
  return disk_.Kind(path);
}

std::unique_ptr<ReadStream> RunTransaction::OpenRead(const std::string& path) {
  CheckStop();
  if (const Staged* s = Find(path)) {
    if (!s->present) throw RunError(path, "cannot be opened for reading (No such file or directory)");
    return std::make_unique<CheckedReadStream>(disk_.OpenRead(s->temp));
  }
  return std::make_unique<CheckedReadStream>(disk_.OpenRead(path));
}

std::unique_ptr<WriteStream> RunTransaction::OpenWrite(const std::string& path, WriteMode mode) {
  CheckStop();
  Staged* s = Find(path);
  if (mode == WriteMode::Append && !s) {
    // A list: appended to in place, its length noted first.
    if (!disk_.Writable(path)) throw RunError(path, "cannot be written (the file is read-only)");
    NoteLength(path);
    return std::make_unique<ListStream>(disk_.OpenWrite(path, WriteMode::Append), *this);
  }
  CheckWritable(path);
  if (s && s->present) return disk_.OpenWrite(s->temp, mode);
  // A new file of the run (a file it deleted before starts afresh).
  const std::string temp = NewTemp(path);
  auto out = disk_.OpenWrite(temp, WriteMode::Truncate);
  Staged& staged = Stage(path);
  staged.present = true;
  staged.temp = temp;
  return out;
}

std::unique_ptr<RandomFile> RunTransaction::OpenRandom(const std::string& path) {
  CheckStop();
  Staged* s = Find(path);
  if (s && s->present) return disk_.OpenRandom(s->temp);
  if (!s && disk_.Exists(path)) return std::make_unique<ReadOnlyRandomFile>(disk_.OpenRandom(path), path);
  // A missing record file is created empty by its opening: a new file of
  // the run.
  CheckWritable(path);
  const std::string temp = NewTemp(path);
  auto file = disk_.OpenRandom(temp);
  Staged& staged = Stage(path);
  staged.present = true;
  staged.temp = temp;
  return file;
}

bool RunTransaction::Rename(const std::string& from, const std::string& to) {
  CheckStop();
  if (!Exists(from) || Exists(to)) return false;
  CheckWritable(from);
  CheckWritable(to);
  std::string temp;
  if (Staged* s = Find(from)) {
    temp = s->temp;
  } else {
    // The file keeps its bytes under the new name: a copy, put in place at
    // the commit.
    temp = NewTemp(to);
    auto in = disk_.OpenRead(from);
    auto out = disk_.OpenWrite(temp, WriteMode::Truncate);
    std::string piece(kPiece, '\0');
    for (size_t n; (n = in->Read(piece.data(), piece.size())) > 0;) out->Write(std::string_view(piece.data(), n));
    out->Close();
  }
  Staged& target = Stage(to);
  target.present = true;
  target.temp = temp;
  Staged& source = Stage(from);
  source.present = false;
  source.temp.clear();
  return true;
}

bool RunTransaction::Replace(const std::string& from, const std::string& to) {
  CheckStop();
  Staged* s = Find(from);
  if (!s || !s->present) return false;
  CheckWritable(to);
  const std::string temp = s->temp;
  // The name the new file was written under was never on the disk.
  if (disk_.Exists(from)) {
    s->present = false;
    s->temp.clear();
  } else {
    staged_.erase(DosPathKey(from));
  }
  Staged& target = Stage(to);
  target.present = true;
  target.temp = temp;
  return true;
}

bool RunTransaction::Remove(const std::string& path) {
  CheckStop();
  if (!Exists(path)) return false;
  CheckWritable(path);
  Staged& s = Stage(path);
  s.present = false;
  s.temp.clear();
  return true;
}

std::optional<uint64_t> RunTransaction::FileSize(const std::string& path) {
  if (const Staged* s = Find(path)) return s->present ? disk_.FileSize(s->temp) : std::nullopt;
  return disk_.FileSize(path);
}

bool RunTransaction::Writable(const std::string& path) { return Find(path) || disk_.Writable(path); }

void RunTransaction::HandOverCallersLog(const std::string& log, const std::string& newLog, uint64_t readUpTo,
                                        const std::string& archive) {
  const Staged* s = Find(newLog);
  if (!s || !s->present) throw RunError(newLog, "was not written");
  const std::string tail = NewTemp(log);
  handOver_ = HandOverStep{log, s->temp, tail, readUpTo, archive};
  // The new log's bytes are handed over; its own name never reaches the disk.
  staged_.erase(DosPathKey(newLog));
}

void RunTransaction::Commit() {
  CheckStop();
  if (state_ != State::Open) throw RunError(kJournal, "the run's journal is not open");
  // The steps: new files first (the finished month's archive among them),
  // then the callers log, then the deletions.
  JournalContents j;
  j.runId = runId_;
  for (const auto& [key, s] : staged_) {
    if (s.present) j.steps.emplace_back(ReplaceStep{s.temp, s.path});
  }
  if (handOver_) j.steps.emplace_back(*handOver_);
  for (const auto& [key, s] : staged_) {
    if (!s.present && disk_.Exists(s.path)) j.steps.emplace_back(DeleteStep{s.path});
  }
  std::string block;
  for (const JournalStep& step : j.steps) block += lines_.Step(step);
  block += lines_.Commit();
  // The commit point. The bytes of every file the commit puts in place or
  // keeps (the new files, the lists) and the new files' names reach the
  // disk first, then the steps and the COMMIT line, flushed in one.
  std::vector<std::string> written;
  for (const JournalStep& step : j.steps) {
    if (const auto* r = std::get_if<ReplaceStep>(&step)) written.push_back(r->temp);
    if (const auto* h = std::get_if<HandOverStep>(&step)) written.push_back(h->newLog);
  }
  for (const auto& [key, noted] : lengths_) {
    if (disk_.Exists(noted.path)) written.push_back(noted.path);
  }
  try {
    std::set<std::string> folders{DosDirectory(kJournal)};
    for (const std::string& temp : temps_) folders.insert(DosDirectory(temp));
    disk_.SyncToDisk(written, std::vector<std::string>(folders.begin(), folders.end()));
    Journal(block);
    journal_->Sync();
    journal_->Close();
  } catch (const RunError&) {
    Rollback();
    throw;
  }
  journal_.reset();
  state_ = State::Committed;
  j.committed = true;
  j.temps = temps_;
  const BoardOnDisk onDisk(board_, disk_);
  JournalAppender journal(disk_, journalBytes_, lines_.Check());
  Complete(disk_, onDisk, j, journal);
}

void RunTransaction::Rollback() {
  if (state_ != State::Open) return;
  state_ = State::RolledBack;
  try {
    if (journal_) journal_->Close();
  } catch (const RunError&) {
  }
  journal_.reset();
  std::vector<NotedLength> lengths;
  for (const auto& [key, noted] : lengths_) lengths.push_back(noted);
  try {
    // What cannot be undone now, the next run undoes from the journal.
    if (Undo(disk_, lengths, temps_).empty()) disk_.Remove(kJournal);
  } catch (...) {
  }
}

}  // namespace kalo
