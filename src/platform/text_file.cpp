#include "platform/text_file.h"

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

void ReplaceFileWhole(FileSystem& fs, const std::string& path, std::string_view bytes) {
  std::string temp = path + ".$$$";
  try {
    auto out = fs.OpenWrite(temp, WriteMode::Truncate);
    out->Write(bytes);
    out->Close();
  } catch (const RunError& e) {
    // Name the file the sysop knows, not the temporary one.
    fs.Remove(temp);
    std::string reason = e.what();
    size_t at = reason.find(": ");
    throw RunError(path + (at == std::string::npos ? ": cannot be written" : reason.substr(at)));
  }
  if (!fs.Replace(temp, path)) {
    fs.Remove(temp);
    throw RunError(path + ": cannot be replaced");
  }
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
