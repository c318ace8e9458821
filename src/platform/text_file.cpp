#include "platform/text_file.h"

#include <cassert>
#include <cstring>

namespace kalo {

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

LineReader::LineReader(std::unique_ptr<ReadStream> stream)
    : stream_(std::move(stream)), buffer_(kBufferSize) {}

bool LineReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  size_t n = stream_->Read(buffer_.data() + end_, buffer_.size() - end_);
  if (n == 0) {
    eof_ = true;
    return false;
  }
  end_ += n;
  return true;
}

bool LineReader::AtEnd() {
  while (pos_ == end_) {
    if (!Fill()) return true;
  }
  return false;
}

bool LineReader::ReadLine(std::string& line) {
  if (AtEnd()) return false;
  size_t scanned = pos_;
  for (;;) {
    const char* start = buffer_.data() + scanned;
    const void* lf = std::memchr(start, '\n', end_ - scanned);
    if (lf) {
      size_t at = static_cast<size_t>(static_cast<const char*>(lf) - buffer_.data());
      size_t stop = at;
      if (stop > pos_ && buffer_[stop - 1] == '\r') --stop;
      line.assign(buffer_.data() + pos_, stop - pos_);
      pos_ = at + 1;
      return true;
    }
    size_t consumed = end_ - pos_;
    if (!Fill()) {
      line.assign(buffer_.data() + pos_, end_ - pos_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pos_ = end_;
      return true;
    }
    scanned = pos_ + consumed;
  }
}

namespace {
// True when the `n` bytes at `text`, upper-cased (a-z only), are `upper`.
bool UpperBytesAre(const char* text, const char* upper, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}
}  // namespace

bool LineReader::SkipToLineBeginning(std::string_view upperPrefix) {
  assert(!upperPrefix.empty());
  const char mark = upperPrefix.back();
  assert(!((mark >= 'a' && mark <= 'z') || (mark >= 'A' && mark <= 'Z')));
  const size_t before = upperPrefix.size() - 1;
  // pos_ is always the start of a line; [pos_, scanned) holds no match.
  size_t scanned = pos_;
  for (;;) {
    const char* base = buffer_.data();
    const void* hit = scanned < end_ ? std::memchr(base + scanned, mark, end_ - scanned) : nullptr;
    if (hit) {
      size_t at = static_cast<size_t>(static_cast<const char*>(hit) - base);
      scanned = at + 1;
      if (at < pos_ + before) continue;
      size_t start = at - before;
      if (!UpperBytesAre(base + start, upperPrefix.data(), before)) continue;
      while (start > pos_ && base[start - 1] == ' ') --start;
      if (start == pos_ || base[start - 1] == '\n') {
        pos_ = start;
        return true;
      }
      continue;
    }
    // No match in the buffer: drop its whole lines, keep the unfinished one.
    size_t lineStart = end_;
    while (lineStart > pos_ && base[lineStart - 1] != '\n') --lineStart;
    pos_ = lineStart;
    size_t searched = end_ - pos_;
    if (!Fill()) {
      pos_ = end_;
      return false;
    }
    scanned = pos_ + searched;
  }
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
