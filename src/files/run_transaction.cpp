#include "files/run_transaction.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/line_reader.h"
#include "platform/stop_signals.h"
#include "text/basic_text.h"

namespace kalo {

namespace {

// The journal's lines: a key and its fields, separated by tabs (a DOS path
// has no tab, but may have blanks).
constexpr char kSeparator = '\t';
const char* const kFirstLine = "KALOSCOPE RUN";
const char* const kCommitLine = "COMMIT";
// The most bytes a file is copied or compared by at a time.
constexpr size_t kPiece = size_t{1} << 20;
// How much of the finished month's log tells it from the new one.
constexpr uint64_t kHeadBytes = 4096;

std::string JournalLine(std::initializer_list<std::string_view> fields) {
  std::string line;
  for (std::string_view f : fields) {
    if (!line.empty()) line += kSeparator;
    line.append(f);
  }
  return line + "\r\n";
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  for (;;) {
    const size_t tab = line.find(kSeparator, at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) return fields;
    at = tab + 1;
  }
}

// What a journal tells.
struct JournalEntries {
  bool committed = false;
  std::vector<std::string> temps;
  std::vector<std::pair<std::string, int64_t>> lengths;  // path, length before (-1: missing)
  std::vector<std::vector<std::string>> steps;           // REPLACE, HANDOVER, DELETE, in order
  bool handedOver = false;                               // the HANDOVER step was carried out
};

JournalEntries ReadJournal(FileSystem& disk) {
  JournalEntries j;
  // Only whole lines count: a line cut short by a kill or a full disk is
  // as if it was never written.
  LineReader reader(disk.OpenRead(RunTransaction::kJournal), LineReader::ReadAhead::No,
                    LineReader::LastLine::LeftUnlessEnded);
  std::string line;
  while (reader.ReadLine(line)) {
    const std::vector<std::string> f = Fields(line);
    if (f[0] == "TEMP" && f.size() == 2) {
      j.temps.push_back(f[1]);
    } else if (f[0] == "LENGTH" && f.size() == 3) {
      char* end = nullptr;
      const long long length = std::strtoll(f[1].c_str(), &end, 10);
      if (end && *end == '\0' && !f[1].empty()) j.lengths.emplace_back(f[2], length);
    } else if ((f[0] == "REPLACE" && f.size() == 3) || (f[0] == "DELETE" && f.size() == 2) ||
               (f[0] == "HANDOVER" && f.size() == 6)) {
      j.steps.push_back(f);
    } else if (f[0] == "DONE" && f.size() == 2 && f[1] == "HANDOVER") {
      j.handedOver = true;
    }
    // Once the COMMIT line is there, whatever follows (the marks of steps
    // carried out) does not undo it.
    if (line == kCommitLine) j.committed = true;
  }
  return j;
}

void Append(FileSystem& disk, const std::string& line) {
  auto out = disk.OpenWrite(RunTransaction::kJournal, WriteMode::Append);
  out->Write(line);
  out->Close();
}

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

// Whole files one after the other, a piece at a time, to `take`.
template <typename Take>
void ReadFiles(FileSystem& disk, const std::vector<std::string>& paths, Take take) {
  std::string piece(kPiece, '\0');
  for (const std::string& path : paths) {
    auto in = disk.OpenRead(path);
    for (size_t n; (n = in->Read(piece.data(), piece.size())) > 0;) take(std::string_view(piece.data(), n));
  }
}

uint64_t SizeOf(FileSystem& disk, const std::vector<std::string>& paths) {
  uint64_t size = 0;
  for (const std::string& path : paths) size += disk.FileSize(path).value_or(0);
  return size;
}

// True when the file begins with the bytes of `paths`, one after the other.
bool BeginsWith(FileSystem& disk, RandomFile& file, const std::vector<std::string>& paths) {
  if (file.Size() < SizeOf(disk, paths)) return false;
  uint64_t at = 0;
  bool same = true;
  std::string mine;
  ReadFiles(disk, paths, [&](std::string_view piece) {
    if (!same) return;
    mine.resize(piece.size());
    same = file.ReadAt(at, mine.data(), mine.size()) == piece.size() && mine == piece;
    at += piece.size();
  });
  return same;
}

// The callers log's month end (see HandOverCallersLog). Each stage can be
// repeated: the log is told apart as the finished month's (perhaps grown),
// as the new one (written whole), or as one whose writing stopped.
void HandOver(FileSystem& disk, const std::vector<std::string>& step) {
  const std::string& log = step[1];
  const std::string& newLog = step[2];
  const std::string& tail = step[3];
  const uint64_t readUpTo = std::strtoull(step[4].c_str(), nullptr, 10);
  const std::string& archive = step[5];

  if (!disk.Exists(archive)) {
    throw RunError(archive, "is missing, so the callers log " + log + " is left as it is and the new month is in " + newLog);
  }
  auto file = disk.OpenRandom(log);
  const uint64_t size = file->Size();
  // The finished month's log, as the archive holds it.
  std::string head(static_cast<size_t>(std::min(readUpTo, kHeadBytes)), '\0');
  {
    auto archived = disk.OpenRandom(archive);
    head.resize(archived->ReadAt(0, head.data(), head.size()));
  }
  std::string mine(head.size(), '\0');
  mine.resize(file->ReadAt(0, mine.data(), mine.size()));
  const bool finishedMonth = size >= readUpTo && mine == head && head.size() == std::min(readUpTo, kHeadBytes);

  if (finishedMonth) {
    // What the board wrote after the part the run read is kept first: it
    // belongs to the new month.
    auto out = disk.OpenWrite(tail, WriteMode::Truncate);
    ReadRange(*file, readUpTo, file->Size(), [&](const std::string& piece) { out->Write(piece); });
    out->Close();
  } else if (!disk.Exists(tail)) {
    throw RunError(log, "is neither the finished month's log nor the new one; it is left as it is, the finished "
                        "month is in " + archive + " and the new month in " + newLog);
  } else if (BeginsWith(disk, *file, {newLog, tail})) {
    return;  // written already (what follows, the board wrote since)
  }
  // The new month, then what followed, from the start of the log.
  file->Truncate(0);
  uint64_t at = 0;
  ReadFiles(disk, {newLog, tail}, [&](std::string_view piece) {
    file->WriteAt(at, piece);
    at += piece.size();
  });
  file->Close();
}

// Carries out the steps of a committed run, then deletes its new files and
// its journal.
void Complete(FileSystem& disk, const JournalEntries& j) {
  for (const std::vector<std::string>& step : j.steps) {
    const std::string& kind = step[0];
    if (kind == "REPLACE") {
      if (disk.Exists(step[1]) && !disk.Replace(step[1], step[2])) {
        throw RunError(step[2], "cannot be replaced; the run's results are kept for the next run to put in place");
      }
    } else if (kind == "HANDOVER") {
      if (j.handedOver) continue;
      HandOver(disk, step);
      Append(disk, JournalLine({"DONE", "HANDOVER"}));
    } else if (kind == "DELETE") {
      if (disk.Exists(step[1]) && !disk.Remove(step[1])) {
        throw RunError(step[1], "cannot be deleted; the next run deletes it");
      }
    }
  }
  // The journal goes last, and only when no new file of the run is left:
  // the next run tries again what is.
  bool clean = true;
  for (const std::string& temp : j.temps) {
    if (disk.Exists(temp) && !disk.Remove(temp)) clean = false;
  }
  if (clean) disk.Remove(RunTransaction::kJournal);
}

// Undoes a run that did not commit: the lists cut back, the new files
// deleted, the journal last. False when anything could not be undone (the
// journal then stays).
bool Undo(FileSystem& disk, const std::vector<std::pair<std::string, int64_t>>& lengths,
          const std::vector<std::string>& temps) {
  bool undone = true;
  for (const auto& [path, length] : lengths) {
    try {
      const std::optional<uint64_t> size = disk.FileSize(path);
      if (!size) continue;
      if (length < 0) {
        undone = disk.Remove(path) && undone;
      } else if (*size > static_cast<uint64_t>(length)) {
        auto file = disk.OpenRandom(path);
        file->Truncate(static_cast<uint64_t>(length));
        file->Close();
      }
    } catch (const RunError&) {
      undone = false;
    }
  }
  for (const std::string& temp : temps) {
    try {
      if (disk.Exists(temp) && !disk.Remove(temp)) undone = false;
    } catch (const RunError&) {
      undone = false;
    }
  }
  if (undone) disk.Remove(RunTransaction::kJournal);
  return undone;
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

}  // namespace

RunTransaction::Leftover RunTransaction::Recover(FileSystem& disk) {
  if (!disk.Exists(kJournal)) return Leftover::None;
  const JournalEntries j = ReadJournal(disk);
  if (j.committed) {
    Complete(disk, j);
    return Leftover::Completed;
  }
  if (!Undo(disk, j.lengths, j.temps)) {
    throw RunError(kJournal, "the changes of the run that stopped cannot all be undone; they are left for the next run");
  }
  return Leftover::Undone;
}

RunTransaction::RunTransaction(FileSystem& disk, std::string runId) : disk_(disk), runId_(std::move(runId)) {}

RunTransaction::~RunTransaction() {
  if (state_ == State::Open) Rollback();
}

void RunTransaction::Journal(const std::string& line) {
  if (!journal_) throw RunError(kJournal, "the run's journal is not open");
  journal_->Write(line);
}

void RunTransaction::Begin() {
  journal_ = disk_.OpenWrite(kJournal, WriteMode::Truncate);
  Journal(JournalLine({kFirstLine, runId_}));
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
    ++tempCount_;
    std::string count = std::to_string(tempCount_);
    count.insert(0, count.size() < 3 ? 3 - count.size() : 0, '0');
    temp = folder + "KS" + runId_ + "." + count;
  } while (disk_.Exists(temp));
  Journal(JournalLine({"TEMP", temp}));
  temps_.push_back(temp);
  return temp;
}

void RunTransaction::NoteLength(const std::string& path) {
  const std::string key = DosPathKey(path);
  if (lengths_.count(key)) return;
  const std::optional<uint64_t> size = disk_.FileSize(path);
  const int64_t length = size ? static_cast<int64_t>(*size) : -1;
  Journal(JournalLine({"LENGTH", std::to_string(length), path}));
  lengths_[key] = {path, length};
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
    return disk_.OpenWrite(path, WriteMode::Append);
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

namespace {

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
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<RandomFile> inner_;
  std::string path_;
};

}  // namespace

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
  handOver_ = {"HANDOVER", log, s->temp, tail, std::to_string(readUpTo), archive};
  // The new log's bytes are handed over; its own name never reaches the disk.
  staged_.erase(DosPathKey(newLog));
}

void RunTransaction::Commit() {
  CheckStop();
  // The steps: new files first (the finished month's archive among them),
  // then the callers log, then the deletions.
  JournalEntries j;
  std::string block;
  for (const auto& [key, s] : staged_) {
    if (!s.present) continue;
    j.steps.push_back({"REPLACE", s.temp, s.path});
    block += JournalLine({"REPLACE", s.temp, s.path});
  }
  if (!handOver_.empty()) {
    j.steps.push_back(handOver_);
    block += JournalLine({handOver_[0], handOver_[1], handOver_[2], handOver_[3], handOver_[4], handOver_[5]});
  }
  for (const auto& [key, s] : staged_) {
    if (s.present || !disk_.Exists(s.path)) continue;
    j.steps.push_back({"DELETE", s.path});
    block += JournalLine({"DELETE", s.path});
  }
  block += JournalLine({kCommitLine});
  // The commit point: the steps and the COMMIT line in one write.
  try {
    Journal(block);
    journal_->Close();
  } catch (const RunError&) {
    Rollback();
    throw;
  }
  journal_.reset();
  state_ = State::Committed;
  j.committed = true;
  j.temps = temps_;
  Complete(disk_, j);
}

void RunTransaction::Rollback() {
  if (state_ != State::Open) return;
  state_ = State::RolledBack;
  try {
    if (journal_) journal_->Close();
  } catch (const RunError&) {
  }
  journal_.reset();
  std::vector<std::pair<std::string, int64_t>> lengths;
  for (const auto& [key, entry] : lengths_) lengths.push_back(entry);
  try {
    Undo(disk_, lengths, temps_);
  } catch (...) {
    // What could not be undone now, the next run undoes from the journal.
  }
}

}  // namespace kalo
