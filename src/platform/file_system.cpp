/*
 * Takes DOS paths apart as plain text, without asking the disk, and gathers small writes in memory
 * for a wrapped stream.
 */
#include "platform/file_system.h"

namespace kalo {

static size_t LastSeparator(std::string_view path) {
  size_t a = path.find_last_of("\\/");
  size_t colon = path.size() >= 2 && path[1] == ':' ? 1 : std::string_view::npos;
  if (a == std::string_view::npos) return colon;
  return a;
}

std::string DosPathKey(std::string_view path) {
  std::string k(path);
  // Slashes are turned here first, so that the loop below also strips a leading "./".
  for (char& c : k) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '/') c = '\\';
  }
  while (k.size() >= 2 && k[0] == '.' && k[1] == '\\') k.erase(0, 2);
  return k;
}

std::string DosDirectory(std::string_view path) {
  size_t s = LastSeparator(path);
  return s == std::string_view::npos ? std::string() : std::string(path.substr(0, s + 1));
}

std::string DosFileName(std::string_view path) {
  size_t s = LastSeparator(path);
  return s == std::string_view::npos ? std::string(path) : std::string(path.substr(s + 1));
}

BufferedWriteStream::BufferedWriteStream(std::unique_ptr<WriteStream> inner, size_t piece)
    : inner_(std::move(inner)), piece_(piece) {
  waiting_.reserve(piece_);
}

void BufferedWriteStream::Write(std::string_view bytes) {
  // Waiting bytes go out first, which keeps the order when a large write bypasses the buffer: with
  // a piece of 10, 6 waiting and 12 new, the 6 are written, then the 12 directly.
  if (waiting_.size() + bytes.size() > piece_) Flush();
  if (bytes.size() >= piece_) {
    inner_->Write(bytes);
  } else {
    waiting_.append(bytes);
  }
}

void BufferedWriteStream::Flush() {
  if (waiting_.empty()) return;
  inner_->Write(waiting_);
  waiting_.clear();
}

void BufferedWriteStream::Sync() {
  Flush();
  inner_->Sync();
}

// Needed before destruction, since the default destructor does not flush what waits.
void BufferedWriteStream::Close() {
  Flush();
  inner_->Close();
}

}  // namespace kalo
