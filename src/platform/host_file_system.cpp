#include "platform/host_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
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
  void Seek(uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) Fail(path_, "cannot be read");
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

class HostFileLock : public FileLock {
 public:
  explicit HostFileLock(int fd) : fd_(fd) {}
  ~HostFileLock() override { ::close(fd_); }  // closing releases the lock

 private:
  int fd_;
};

// The file a path finally names: a symbolic link followed to its target
// (also a target that does not exist yet).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n <= 0) return path;
    target[n] = '\0';
    if (target[0] == '/') {
      path = target;
    } else {
      size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
  }
  return path;
}

// Copies the bytes of `from` to a new file `to`.
bool CopyBytes(const std::string& from, const std::string& to, mode_t mode) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (out < 0) {
    ::close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t r = ::read(in, buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = r == 0;
      break;
    }
    for (ssize_t done = 0; done < r;) {
      ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(r - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// The folder of a host path.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

std::optional<std::string> CurrentFolder() {
  std::vector<char> dir(4096);
  while (!::getcwd(dir.data(), dir.size())) {
    if (errno != ERANGE) return std::nullopt;
    dir.resize(dir.size() * 2);
  }
  return std::string(dir.data());
}

std::filesystem::path HostPathFromUtf8(const std::string& utf8) { return utf8; }

FILE* OpenHostFile(const std::filesystem::path& path, const char* mode) { return std::fopen(path.c_str(), mode); }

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

std::optional<std::vector<std::string>> HostFileSystem::FolderNames(const std::string& folder) {
  const std::string path = folder.empty() ? currentDir_ : Resolve(folder);
  DIR* d = ::opendir(path.empty() ? "." : path.c_str());
  if (!d) return std::nullopt;
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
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
  const std::string a = Resolve(from);
  // A symbolic link stays a link: the file it names is replaced.
  const std::string b = FollowLinks(Resolve(to));
  // The new file keeps the permissions the sysop gave the old one.
  struct stat st;
  const bool existed = ::stat(b.c_str(), &st) == 0;
  if (existed) ::chmod(a.c_str(), st.st_mode & 07777);
  if (::rename(a.c_str(), b.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  // The link's target is on another file system: the bytes go to a new
  // file beside it first, which then takes its place.
  const std::string beside = b + ".$" + std::to_string(::getpid());
  if (!CopyBytes(a, beside, existed ? (st.st_mode & 07777) : 0666)) return false;
  if (::rename(beside.c_str(), b.c_str()) != 0) {
    ::unlink(beside.c_str());
    return false;
  }
  ::unlink(a.c_str());
  return true;
}

bool HostFileSystem::Remove(const std::string& path) {
  return ::unlink(Resolve(path).c_str()) == 0;
}

std::optional<uint64_t> HostFileSystem::FileSize(const std::string& path) {
  struct stat st;
  if (::stat(Resolve(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool HostFileSystem::Writable(const std::string& path) {
  const std::string p = Resolve(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return true;
  // A file without any write permission is read-only also for a run as
  // root, which could write it anyway: the sysop made it so.
  return (st.st_mode & 0222) != 0 && ::access(p.c_str(), W_OK) == 0;
}

bool HostFileSystem::FolderExists(const std::string& path) {
  struct stat st;
  return ::stat(FolderOf(Resolve(path)).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostFileSystem::IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool HostFileSystem::FolderWritable(const std::string& path) {
  const std::string folder = FolderOf(Resolve(path));
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::string HostFileSystem::HostPath(const std::string& path) {
  try {
    return Resolve(path);
  } catch (const RunError&) {
    return path;
  }
}

std::unique_ptr<FileLock> HostFileSystem::TryLock(const std::string& path) {
  const int fd = ::open(Resolve(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) Fail(path, "cannot be created");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK || error == EINTR) return nullptr;
    Fail(path, "cannot be locked", error);
  }
  return std::make_unique<HostFileLock>(fd);
}

}  // namespace kalo
