#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kalo {
namespace {

// The error number is taken where the failed call returned, before
// anything else (a close after a failed flush) can change it.
[[noreturn]] void Fail(const std::string& dosPath, const std::string& what, int error = errno) {
  throw RunError(dosPath, what + " (" + std::strerror(error) + ")");
}

bool SameIgnoringCase(const char* a, const std::string& b) {
  size_t i = 0;
  for (; a[i] && i < b.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return a[i] == '\0' && i == b.size();
}

// The entry of folder `dir` that matches `name`: the exact name when it
// exists, else the first entry equal to it but for case, else `name`.
std::string FindEntry(const std::string& dir, const std::string& name) {
  std::string exact = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
  struct stat st;
  if (::lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = ::opendir(dir.empty() ? "/" : dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (struct dirent* e = ::readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

class HostReadStream : public ReadStream {
 public:
  HostReadStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~HostReadStream() override { ::close(fd_); }
  size_t Read(char* buffer, size_t n) override {
    for (;;) {
      ssize_t r = ::read(fd_, buffer, n);
      if (r >= 0) return static_cast<size_t>(r);
      if (errno != EINTR) Fail(path_, "cannot be read");
    }
  }

 private:
  int fd_;
  std::string path_;
};

class HostWriteStream : public WriteStream {
 public:
  HostWriteStream(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~HostWriteStream() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void Write(std::string_view bytes) override {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      ssize_t w = ::write(fd_, p, left);
      if (w < 0) {
        if (errno == EINTR) continue;
        Fail(path_, "cannot be written");
      }
      p += w;
      left -= static_cast<size_t>(w);
    }
  }
  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(path_, "cannot be closed");
  }

 private:
  int fd_;
  std::string path_;
};

class HostRandomFile : public RandomFile {
 public:
  HostRandomFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~HostRandomFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  uint64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) Fail(path_, "cannot be examined");
    return static_cast<uint64_t>(st.st_size);
  }
  size_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd_, buffer + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        Fail(path_, "cannot be read");
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                           static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        Fail(path_, "cannot be written");
      }
      done += static_cast<size_t>(w);
    }
  }
  void Truncate(uint64_t size) override {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(path_, "cannot be emptied");
  }
  void Close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(path_, "cannot be closed");
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

HostFileSystem::HostFileSystem(std::string currentDir, EnvLookup env)
    : currentDir_(std::move(currentDir)), env_(std::move(env)) {}

std::string HostFileSystem::Resolve(const std::string& dosPath) const {
  std::string rest = dosPath;
  std::string base;
  if (rest.size() >= 2 && rest[1] == ':' &&
      ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
    char drive = static_cast<char>(rest[0] >= 'a' ? rest[0] - 32 : rest[0]);
    std::string name = std::string("KALOSCOPE_DRIVE_") + drive;
    std::optional<std::string> dir = env_ ? env_(name) : std::nullopt;
    if (!dir || dir->empty()) {
      throw RunError(dosPath, std::string("drive ") + drive + ": is not mapped to a host folder (set " +
                     name + ")");
    }
    base = *dir;
    rest = rest.substr(2);
  } else if (!rest.empty() && (rest[0] == '\\' || rest[0] == '/')) {
    base = "/";
  } else {
    base = currentDir_;
  }
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);

  std::string path = base.empty() ? "." : base;
  for (const std::string& p : parts) {
    if (p == ".") continue;
    std::string name = p == ".." ? p : FindEntry(path, p);
    if (path.back() != '/') path += '/';
    path += name;
  }
  return path;
}

bool HostFileSystem::Exists(const std::string& path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<ReadStream> HostFileSystem::OpenRead(const std::string& path) {
  int fd = ::open(Resolve(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, "cannot be opened for reading");
  return std::make_unique<HostReadStream>(fd, path);
}

std::unique_ptr<WriteStream> HostFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
  int fd = ::open(Resolve(path).c_str(), flags, 0666);
  if (fd < 0) Fail(path, "cannot be created");
  return std::make_unique<HostWriteStream>(fd, path);
}

std::unique_ptr<RandomFile> HostFileSystem::OpenRandom(const std::string& path) {
  int fd = ::open(Resolve(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) Fail(path, "cannot be opened");
  return std::make_unique<HostRandomFile>(fd, path);
}

bool HostFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string a = Resolve(from), b = Resolve(to);
  struct stat st;
  if (::stat(a.c_str(), &st) != 0) return false;
  if (::lstat(b.c_str(), &st) == 0) return false;
  return ::rename(a.c_str(), b.c_str()) == 0;
}

bool HostFileSystem::Replace(const std::string& from, const std::string& to) {
  return ::rename(Resolve(from).c_str(), Resolve(to).c_str()) == 0;
}

bool HostFileSystem::Remove(const std::string& path) {
  return ::unlink(Resolve(path).c_str()) == 0;
}

}  // namespace kalo
