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
#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace kalo {
namespace {

// The error number is taken where the failed call returned, before
// anything else (a close after a failed flush) can change it.
[[noreturn]] void Fail(const std::string& dosPath, const std::string& what, int error = errno) {
  if (error == 0) throw RunError(dosPath, what);
  throw RunError(dosPath, what + " (" + std::strerror(error) + ")");
}

// The file's data (and the length that reaches it) onto the disk.
void SyncData(int fd, const std::string& dosPath) {
  for (;;) {
#if defined(__APPLE__)
    if (::fsync(fd) == 0) return;
#else
    if (::fdatasync(fd) == 0) return;
#endif
    if (errno != EINTR) Fail(dosPath, "cannot be written to the disk");
  }
}

const char* const kNotPlain = "is not a plain file (a folder, a pipe or a device); it is left as it is";

// Opens a host file that must be a plain file. A pipe or a device is
// refused before it is opened, and the open itself does not wait (on a
// pipe with nobody at its other end), so a run never blocks on one.
int OpenPlain(const std::string& dosPath, const std::string& host, int flags, const char* failure) {
  struct stat st;
  if (::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) Fail(dosPath, kNotPlain, 0);
  const int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) Fail(dosPath, failure);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Fail(dosPath, kNotPlain, 0);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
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
  void Sync() override { SyncData(fd_, path_); }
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
  void Sync() override { SyncData(fd_, path_); }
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
  const int fd = OpenPlain(path, Resolve(path), O_RDONLY, "cannot be opened for reading");
  return std::make_unique<HostReadStream>(fd, path);
}

std::unique_ptr<WriteStream> HostFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  const int flags = O_WRONLY | O_CREAT | (mode == WriteMode::Append ? O_APPEND : O_TRUNC);
  const int fd = OpenPlain(path, Resolve(path), flags, "cannot be created");
  return std::make_unique<HostWriteStream>(fd, path);
}

std::unique_ptr<RandomFile> HostFileSystem::OpenRandom(const std::string& path) {
  const int fd = OpenPlain(path, Resolve(path), O_RDWR | O_CREAT, "cannot be opened");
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
  // A folder, a pipe or a device in the file's place is left as it is.
  if (existed && !S_ISREG(st.st_mode)) return false;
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
  const int fd = OpenPlain(path, Resolve(path), O_RDWR | O_CREAT, "cannot be created");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK || error == EINTR) return nullptr;
    Fail(path, "cannot be locked", error);
  }
  return std::make_unique<HostFileLock>(fd);
}

// Files and folders are flushed by up to this many threads side by side:
// the disk then serves their flushes together. Measured on the project's
// VM, 30 small new files: 90-160 ms one after the other, 5-22 ms eight at
// a time.
constexpr size_t kSyncThreads = 8;

void HostFileSystem::SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  struct Job {
    std::string name, host;
    bool folder;
  };
  std::vector<Job> jobs;
  for (const std::string& file : files) jobs.push_back({file, Resolve(file), false});
  for (const std::string& folder : folders) {
    const std::string name = folder.empty() ? "." : folder;
    jobs.push_back({name, Resolve(name), true});
  }
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::optional<RunError> failed;
  auto work = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const Job& job = jobs[i];
      try {
        const int fd = ::open(job.host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | (job.folder ? O_DIRECTORY : 0));
        if (fd < 0) Fail(job.name, "cannot be opened to write it to the disk");
        int result;
        do {
          result = job.folder ? ::fsync(fd) : ::fdatasync(fd);
        } while (result != 0 && errno == EINTR);
        const int error = errno;
        ::close(fd);
        // A file system that cannot flush a folder (EINVAL) writes its
        // names as it will; nothing more can be done there.
        if (result != 0 && !(job.folder && error == EINVAL)) Fail(job.name, "cannot be written to the disk", error);
      } catch (const RunError& e) {
        std::lock_guard<std::mutex> lock(mutex);
        if (!failed) failed = e;
      }
    }
  };
  std::vector<std::thread> threads;
  try {
    for (size_t t = 1; t < std::min(kSyncThreads, jobs.size()); ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads to be had: the rest is done by this one.
  }
  work();
  for (std::thread& t : threads) t.join();
  if (failed) throw *failed;
}

EntryKind HostFileSystem::Kind(const std::string& path) {
  struct stat st;
  if (::lstat(Resolve(path).c_str(), &st) != 0) return EntryKind::Missing;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
  return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
}

std::string HostFileSystem::Identity(const std::string& path) {
  const std::string p = Resolve(path);
  std::vector<char> real(PATH_MAX + 1);
  if (::realpath(p.c_str(), real.data())) return real.data();
  // Missing (or a link to nothing): the real folder and the name the
  // links lead to.
  const std::string followed = FollowLinks(p);
  const size_t slash = followed.rfind('/');
  if (slash == std::string::npos) return followed;
  const std::string folder = slash == 0 ? "/" : followed.substr(0, slash);
  if (!::realpath(folder.c_str(), real.data())) return followed;
  const std::string base = real.data();
  return base + (base == "/" ? "" : "/") + followed.substr(slash + 1);
}

}  // namespace kalo
