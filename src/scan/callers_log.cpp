#include "scan/callers_log.h"

#include <algorithm>
#include <string>

#include "text/fingerprint.h"

namespace kalo {

namespace {

// The end of the log looked at for its last call record, doubled while no
// record begins in it, up to the most: a call of more lines than that
// would be no call a board writes.
constexpr uint64_t kTailLook = 1 << 16;
constexpr uint64_t kMostTailLook = 1 << 24;

// Bytes [start, end) of a file, read as a file of its own.
class WindowStream : public ReadStream {
 public:
  WindowStream(std::unique_ptr<ReadStream> in, uint64_t start, uint64_t end)
      : in_(std::move(in)), start_(start), end_(std::max(start, end)), at_(start) {
    if (start > 0) in_->Seek(start);
  }
  size_t Read(char* buffer, size_t n) override {
    if (at_ >= end_) return 0;
    const size_t got = in_->Read(buffer, static_cast<size_t>(std::min<uint64_t>(n, end_ - at_)));
    at_ += got;
    return got;
  }
  void Seek(uint64_t offset) override {
    at_ = start_ + offset;
    in_->Seek(at_);
  }

 private:
  std::unique_ptr<ReadStream> in_;
  const uint64_t start_;
  const uint64_t end_;
  uint64_t at_;
};

// The last call record among the whole lines of `bytes` (the end of the
// log, `whole` when it is the log from its first byte).
struct LastRecord {
  bool found = false;
  size_t start = 0;      // where its "CALLER #" line begins
  bool waits = false;    // its call goes on
  bool lineEnds = false;  // a whole line ends in the bytes
  size_t wholeEnd = 0;   // the end of the last whole line
};

LastRecord FindLastRecord(std::string_view bytes, bool whole) {
  LastRecord last;
  enum class Stage { NoRecord, WantsLogon, InCall, NoCall, Ended } stage = Stage::NoRecord;
  std::string name;
  size_t at = 0;
  // Looked at from a place inside the log, the first line may be part of
  // a line: it is not looked at.
  if (!whole) {
    const size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) return last;
    at = lf + 1;
    last.lineEnds = true;
  }
  last.wholeEnd = at;
  for (size_t lf; (lf = bytes.find('\n', at)) != std::string_view::npos; at = lf + 1) {
    std::string_view raw = bytes.substr(at, lf - at);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string_view text = LogLineText(raw);
    last.wholeEnd = lf + 1;
    last.lineEnds = true;
    // The line after a "CALLER #" line is its logon line, whatever it holds.
    if (stage == Stage::WantsLogon) {
      std::string_view caller;
      stage = CallerNameOf(text, caller) ? Stage::InCall : Stage::NoCall;
      name.assign(caller);
    } else if (IsCallRecordLine(text)) {
      last.found = true;
      last.start = at;
      stage = Stage::WantsLogon;
    } else if (stage == Stage::InCall && IsNameLine(text, name)) {
      stage = Stage::Ended;
    }
  }
  last.waits = stage == Stage::WantsLogon || stage == Stage::InCall;
  return last;
}

// Reads bytes [from, to) of the stream, fewer when the file is shorter.
std::string ReadRange(ReadStream& in, uint64_t from, uint64_t to) {
  std::string bytes(static_cast<size_t>(to - from), '\0');
  in.Seek(from);
  size_t got = 0;
  while (got < bytes.size()) {
    const size_t n = in.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

uint64_t ScanEnd(FileSystem& fs, const std::string& path) {
  const uint64_t size = fs.FileSize(path).value_or(0);
  if (size == 0) return 0;
  auto in = fs.OpenRead(path);
  for (uint64_t look = kTailLook;; look *= 2) {
    const uint64_t from = size > look ? size - look : 0;
    const std::string bytes = ReadRange(*in, from, size);
    const LastRecord last = FindLastRecord(bytes, from == 0);
    if (last.found || from == 0 || look >= kMostTailLook) {
      // Without a line end in the part looked at, the reading itself
      // leaves the last line, which has none, unread.
      if (!last.lineEnds) return size;
      return from + (last.found && last.waits ? last.start : last.wholeEnd);
    }
  }
}

LogFingerprints FingerprintLog(FileSystem& fs, const std::string& path, uint64_t offset) {
  constexpr uint64_t kAround = 4096;
  auto in = fs.OpenRead(path);
  LogFingerprints f;
  f.head = Fingerprint(ReadRange(*in, 0, std::min(offset, kAround)));
  f.tail = Fingerprint(ReadRange(*in, offset > kAround ? offset - kAround : 0, offset));
  return f;
}

CallersLogReader::CallersLogReader(FileSystem& fs, std::string path, uint64_t end, LineReader::ReadAhead readAhead,
                                   LineReader::LastLine lastLine)
    : fs_(fs), path_(std::move(path)), end_(end), readAhead_(readAhead), lastLine_(lastLine) {
  Open(0);
}

CallersLogReader::~CallersLogReader() = default;

void CallersLogReader::Open(uint64_t start) {
  lines_.reset();  // a thread reading ahead stops first
  base_ = start;
  lines_ = std::make_unique<LineReader>(std::make_unique<WindowStream>(fs_.OpenRead(path_), start, end_), readAhead_,
                                        lastLine_);
}

void CallersLogReader::JumpTo(uint64_t offset) {
  if (offset > Offset()) Open(offset);
}

}  // namespace kalo
