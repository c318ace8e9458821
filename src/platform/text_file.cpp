#include "platform/text_file.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/basic_text.h"
#include "platform/large_memory.h"

namespace kalo {

namespace {

// How much one read asks for: the lines of a block are handed over
// together, so a thread reading ahead hands over few, large blocks.
constexpr size_t kReadSize = 1 << 16;
constexpr size_t kReadAheadSize = 1 << 19;
constexpr int kReadAheadBlocks = 3;

// Adds to `ends` the position of every LF in [from, to) of `base`, in order.
// Sixteen bytes are compared at a time where the processor allows, as
// `wc -l` does: a log line is short, and a search call per line would cost
// more than the comparing.
void FindLineEnds(const char* base, size_t from, size_t to, std::vector<size_t>& ends) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= to; i += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf)));
    while (mask != 0) {
      ends.push_back(i + static_cast<size_t>(__builtin_ctz(mask)));
      mask &= mask - 1;
    }
  }
#endif
  for (; i < to; ++i) {
    if (base[i] == '\n') ends.push_back(i);
  }
}

// Fills `block` with `carry` (the unfinished line of the block before) and
// what follows it, up to and including the last LF read, and leaves in
// `carry` what came after that LF. Reads until it has a whole line or the
// end of the file, so that only the last block can be without a line.
void CutBlock(ReadStream& stream, std::string& carry, LineReader::Block& block, size_t readSize) {
  block.ends.clear();
  block.last = false;
  block.error = nullptr;
  size_t size = carry.size();
  block.Reserve(size + readSize, 0);
  std::memcpy(block.bytes.get(), carry.data(), carry.size());
  carry.clear();
  size_t scanned = 0;
  for (;;) {
    block.Reserve(size + readSize, size);
    size_t n = stream.Read(block.bytes.get() + size, readSize);
    if (n == 0) {
      // The end of the file: what is left is a last line without a line
      // end of its own (every LF read so far would have ended the block).
      block.last = true;
      if (size > 0) block.ends.push_back(size);
      return;
    }
    size += n;
    FindLineEnds(block.bytes.get(), scanned, size, block.ends);
    scanned = size;
    if (!block.ends.empty()) {
      size_t kept = block.ends.back() + 1;
      carry.assign(block.bytes.get() + kept, size - kept);
      return;
    }
  }
}

}  // namespace

void LineReader::Block::Room::operator()(char* p) const {
  if (p) FreeLarge(p, capacity);
}

void LineReader::Block::Reserve(size_t size, size_t keep) {
  const size_t capacity = bytes.get_deleter().capacity;
  if (capacity >= size) return;
  size_t grown = std::max(size, capacity * 2);
  std::unique_ptr<char[], Room> more(static_cast<char*>(AllocateLarge(grown)), Room{grown});
  if (keep > 0) std::memcpy(more.get(), bytes.get(), keep);
  bytes = std::move(more);
}

// Cuts the blocks: in the caller's thread, or ahead of it in a thread of
// its own that keeps up to a few blocks ready.
class LineReader::Reader {
 public:
  Reader(std::unique_ptr<ReadStream> stream, ReadAhead readAhead, LineInspector inspector)
      : stream_(std::move(stream)), inspector_(inspector) {
    if (readAhead == ReadAhead::No) return;
    for (int i = 0; i < kReadAheadBlocks; ++i) free_.push_back(std::make_unique<Block>());
    try {
      thread_ = std::thread([this] { CutAhead(); });
    } catch (const std::system_error&) {
      free_.clear();  // no thread to be had: cut in the caller's thread
    }
  }

  ~Reader() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    cutterWakes_.notify_one();
    thread_.join();
  }

  // Whether the lines of the blocks cut from now on are inspected.
  void WantMarks(bool wanted) { marksWanted_.store(wanted, std::memory_order_relaxed); }

  // The block after `used` (which is handed back for reuse).
  std::unique_ptr<Block> Next(std::unique_ptr<Block> used) {
    if (!thread_.joinable()) {
      if (!used) used = std::make_unique<Block>();
      CutBlock(*stream_, carry_, *used, kReadSize);
      used->marks.clear();  // the caller's thread has no time to gain
      return used;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (used) free_.push_back(std::move(used));
    // Waking a thread is dear: only a thread that waits is woken.
    if (cutterWaits_) cutterWakes_.notify_one();
    callerWaits_ = true;
    callerWakes_.wait(lock, [this] { return !ready_.empty(); });
    callerWaits_ = false;
    std::unique_ptr<Block> next = std::move(ready_.front());
    ready_.pop_front();
    return next;
  }

 private:
  void CutAhead() {
    for (;;) {
      std::unique_ptr<Block> block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cutterWaits_ = true;
        cutterWakes_.wait(lock, [this] { return stop_ || !free_.empty(); });
        cutterWaits_ = false;
        if (stop_) return;
        block = std::move(free_.front());
        free_.pop_front();
      }
      try {
        CutBlock(*stream_, carry_, *block, kReadAheadSize);
        Inspect(*block);
      } catch (...) {
        block->ends.clear();
        block->last = true;
        block->error = std::current_exception();
      }
      const bool last = block->last;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(block));
        if (callerWaits_) callerWakes_.notify_one();
      }
      if (last) return;
    }
  }

  void Inspect(Block& block) {
    block.marks.clear();
    if (!inspector_ || !marksWanted_.load(std::memory_order_relaxed)) {
      lastMark_ = kNotInspected;
      return;
    }
    const char* base = block.bytes.get();
    size_t start = 0;
    uint64_t before = lastMark_;
    for (size_t end : block.ends) {
      size_t stop = end > start && base[end - 1] == '\r' ? end - 1 : end;
      before = inspector_(std::string_view(base + start, stop - start), before);
      block.marks.push_back(before);
      start = end + 1;
    }
    lastMark_ = before;
  }

  std::unique_ptr<ReadStream> stream_;
  const LineInspector inspector_;
  std::atomic<bool> marksWanted_{true};
  uint64_t lastMark_ = kNotInspected;  // of the last line of the last block cut
  std::string carry_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable callerWakes_;  // a block is ready
  std::condition_variable cutterWakes_;  // a block is free, or the reader closes
  bool callerWaits_ = false;
  bool cutterWaits_ = false;
  std::deque<std::unique_ptr<Block>> free_;
  std::deque<std::unique_ptr<Block>> ready_;
  bool stop_ = false;
};

LineReader::LineReader(std::unique_ptr<ReadStream> stream, ReadAhead readAhead, LineInspector inspector)
    : reader_(std::make_unique<Reader>(std::move(stream), readAhead, inspector)) {}

void LineReader::WantMarks(bool wanted) {
  wantingMarks_ = wanted;
  reader_->WantMarks(wanted);
}

LineReader::~LineReader() = default;

bool LineReader::Advance() {
  while (!block_ || next_ == block_->ends.size()) {
    if (block_ && block_->last) {
      if (block_->error) std::rethrow_exception(block_->error);
      return false;
    }
    block_ = reader_->Next(std::move(block_));
    next_ = 0;
    bytes_ = block_->bytes.get();
    ends_ = block_->ends.data();
    lines_ = block_->ends.size();
    marks_ = block_->marks.size() == lines_ ? block_->marks.data() : nullptr;
  }
  return true;
}

bool LineReader::AtEnd() { return !Advance(); }

bool LineReader::ReadLine(std::string& line) {
  std::string_view view;
  if (!ReadLineView(view)) return false;
  line.assign(view);
  return true;
}

bool LineReader::SkipToLineBeginning(std::string_view upperPrefix) {
  assert(!upperPrefix.empty());
  const char mark = upperPrefix.back();
  assert(!((mark >= 'a' && mark <= 'z') || (mark >= 'A' && mark <= 'Z')));
  if (wantingMarks_) WantMarks(false);
  readInARow_ = 0;
  while (Advance()) {
    // Only a line that holds the prefix's last character can begin with
    // the prefix: the search jumps from one such character to the next.
    size_t from = next_ == 0 ? 0 : ends_[next_ - 1] + 1;
    size_t to = ends_[lines_ - 1];
    const void* hit = from < to ? std::memchr(bytes_ + from, mark, to - from) : nullptr;
    if (!hit) {
      next_ = lines_;  // no line of this block can begin with it
      continue;
    }
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - bytes_);
    // The line that holds it: the first whose end is at or after it.
    next_ = static_cast<size_t>(std::lower_bound(ends_ + next_, ends_ + lines_, at) - ends_);
    if (UpperPrefixIs(TrimLeftView(CurrentLine()), upperPrefix)) return true;
    ++next_;
  }
  return false;
}

void AppendLine(FileSystem& fs, const std::string& path, std::string_view text) {
  auto out = fs.OpenWrite(path, WriteMode::Append);
  std::string bytes(text);
  bytes += "\r\n";
  out->Write(bytes);
  out->Close();
}

void TouchFile(FileSystem& fs, const std::string& path) {
  fs.OpenWrite(path, WriteMode::Append)->Close();
}

std::vector<std::string> ReadAllLines(FileSystem& fs, const std::string& path) {
  LineReader reader(fs.OpenRead(path));
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

WholeFileWriter::WholeFileWriter(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), temp_(path_ + ".$$$") {
  try {
    out_ = fs_.OpenWrite(temp_, WriteMode::Truncate);
  } catch (const RunError& e) {
    Fail(e);
  }
}

WholeFileWriter::~WholeFileWriter() {
  if (!out_) return;
  try {
    out_.reset();
    fs_.Remove(temp_);
  } catch (...) {
  }
}

void WholeFileWriter::Fail(const RunError& e) {
  out_.reset();
  fs_.Remove(temp_);
  std::string reason = e.what();
  size_t at = reason.find(": ");
  throw RunError(path_ + (at == std::string::npos ? ": cannot be written" : reason.substr(at)));
}

void WholeFileWriter::Write(std::string_view bytes) {
  try {
    out_->Write(bytes);
  } catch (const RunError& e) {
    Fail(e);
  }
}

void WholeFileWriter::Commit() {
  try {
    out_->Close();
  } catch (const RunError& e) {
    Fail(e);
  }
  out_.reset();
  if (!fs_.Replace(temp_, path_)) {
    fs_.Remove(temp_);
    throw RunError(path_ + ": cannot be replaced");
  }
}

void ReplaceFileWhole(FileSystem& fs, const std::string& path, std::string_view bytes) {
  WholeFileWriter file(fs, path);
  file.Write(bytes);
  file.Commit();
}

std::string JoinDosLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

}  // namespace kalo
