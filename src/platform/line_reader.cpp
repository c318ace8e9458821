#include "platform/line_reader.h"

#include <algorithm>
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

#include "text/basic_text.h"

namespace kalo {

namespace {

// How much one read asks for. A thread reading ahead hands over fewer,
// larger blocks; the caller's own thread reads less at a time.
constexpr size_t kReadSize = 1 << 16;
constexpr size_t kReadAheadSize = 1 << 17;
constexpr size_t kReadAheadBlocks = 8;
// The thread reading ahead is woken when this many blocks are free (or when
// the caller has nothing left to read) and then fills all that are free:
// waking a thread costs more than cutting a block, so it is done seldom.
constexpr size_t kRefillAt = kReadAheadBlocks / 2;
// Room beyond a read for the unfinished line carried over from the block
// before, so that a block keeps its room as long as lines are shorter.
constexpr size_t kCarryRoom = 1 << 14;

// Adds to `ends` the place of every LF in [from, to) of `base`, in order.
// Sixteen bytes are compared at a time where the processor allows, as
// `wc -l` does: a log line is short, and a search call per line costs
// more than the comparing.
void FindLineEnds(const char* base, size_t from, size_t to, std::vector<size_t>& ends) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= to; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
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

}  // namespace

void LineReader::Block::Reserve(size_t size, size_t keep) {
  if (capacity >= size) return;
  const size_t grown = std::max(size, 2 * capacity);
  std::unique_ptr<char[]> more(new char[grown]);
  if (keep > 0) std::memcpy(more.get(), bytes.get(), keep);
  bytes = std::move(more);
  capacity = grown;
}

// Cuts the file into blocks of whole lines: in the caller's thread, or
// ahead of it in a thread of its own that keeps up to a few blocks ready.
class LineReader::Reader {
 public:
  Reader(std::unique_ptr<ReadStream> stream, ReadAhead readAhead, LastLine lastLine)
      : stream_(std::move(stream)), lastLine_(lastLine) {
    if (readAhead == ReadAhead::No) return;
    free_.resize(kReadAheadBlocks);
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

  // Replaces `block` by the next one; its room is kept for reuse.
  void Next(Block& block) {
    if (!thread_.joinable()) {
      Cut(block, kReadSize);
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    free_.push_back(std::move(block));
    if (free_.size() == kRefillAt || ready_.empty()) cutterWakes_.notify_one();
    callerWakes_.wait(lock, [this] { return !ready_.empty(); });
    block = std::move(ready_.front());
    ready_.pop_front();
  }

 private:
  void CutAhead() {
    for (;;) {
      Block block;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Sleeps only with no block free; once woken, fills every free one.
        if (free_.empty()) {
          cutterWakes_.wait(lock, [this] {
            return stop_ || free_.size() >= kRefillAt || (!free_.empty() && ready_.empty());
          });
        }
        if (stop_) return;
        block = std::move(free_.front());
        free_.pop_front();
      }
      Cut(block, kReadAheadSize);
      const bool last = block.last;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(block));
      }
      callerWakes_.notify_one();
      if (last) return;
    }
  }

  // Fills `block` with the unfinished line left from the block before and
  // what follows it, up to and including the last LF read. Reads until it
  // has a whole line or the end of the file, so that only the last block
  // can be without a line. A failed read ends the blocks: the lines before
  // it are handed over first.
  void Cut(Block& block, size_t readSize) {
    block.ends.clear();
    block.last = false;
    block.error = nullptr;
    block.start = carryStart_;
    block.Reserve(std::max(carry_.size(), kCarryRoom) + readSize, 0);
    std::copy(carry_.begin(), carry_.end(), block.bytes.get());
    size_t size = carry_.size();
    carry_.clear();
    try {
      for (;;) {
        block.Reserve(size + readSize, size);
        const size_t n = stream_->Read(block.bytes.get() + size, readSize);
        if (n == 0) {
          // The end of the file: what is left is a last line without a
          // line end of its own (every LF read so far would have ended
          // the block).
          block.last = true;
          if (size > 0 && lastLine_ == LastLine::Read) block.ends.push_back(size);
          block.size = size;
          return;
        }
        FindLineEnds(block.bytes.get(), size, size + n, block.ends);
        size += n;
        if (!block.ends.empty()) {
          const size_t kept = block.ends.back() + 1;
          carry_.assign(block.bytes.get() + kept, block.bytes.get() + size);
          carryStart_ = block.start + kept;
          block.size = kept;
          return;
        }
      }
    } catch (...) {
      // The lines cut so far are still handed over; the failure after them.
      block.last = true;
      block.error = std::current_exception();
      block.size = block.ends.empty() ? 0 : block.ends.back() + 1;
    }
  }

  std::unique_ptr<ReadStream> stream_;
  const LastLine lastLine_;
  std::vector<char> carry_;
  uint64_t carryStart_ = 0;  // where carry_ begins in the file
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable callerWakes_;  // a block is ready
  std::condition_variable cutterWakes_;  // a block is free, or the reader closes
  std::deque<Block> free_;
  std::deque<Block> ready_;
  bool stop_ = false;
};

LineReader::LineReader(std::unique_ptr<ReadStream> stream, ReadAhead readAhead, LastLine lastLine)
    : reader_(std::make_unique<Reader>(std::move(stream), readAhead, lastLine)) {}

LineReader::~LineReader() = default;

bool LineReader::Advance() {
  while (next_ == block_.ends.size()) {
    if (block_.last) {
      if (block_.error) std::rethrow_exception(block_.error);
      return false;
    }
    reader_->Next(block_);
    next_ = 0;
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
  while (Advance()) {
    // Only a line that holds the prefix's last character can begin with
    // the prefix: the search jumps from one such character to the next.
    const char* bytes = block_.bytes.get();
    const size_t* ends = block_.ends.data();
    const size_t lines = block_.ends.size();
    size_t from = next_ == 0 ? 0 : ends[next_ - 1] + 1;
    size_t to = ends[lines - 1];
    const void* hit = from < to ? std::memchr(bytes + from, mark, to - from) : nullptr;
    if (!hit) {
      next_ = lines;  // no line of this block can begin with it
      continue;
    }
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - bytes);
    // The line that holds it: the first whose end is at or after it.
    next_ = static_cast<size_t>(std::lower_bound(ends + next_, ends + lines, at) - ends);
    if (UpperPrefixIs(TrimLeftBlanksAndNulsView(CurrentLine()), upperPrefix)) return true;
    ++next_;
  }
  return false;
}

}  // namespace kalo
