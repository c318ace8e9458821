// The FileSystem on a Windows host's disk. The BBS may keep the callers log
// and the bulletins open while a run reads, appends to or replaces them:
// every file is opened sharing reading, writing and deleting with others,
// and a replacement held up by a program that shares less is tried again
// for a short while. Bytes go to the disk as they are (no CR LF
// translation).

#include <windows.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/host_file_system.h"
#include "platform/windows_text.h"
#include "text/cp437.h"

namespace kalo {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One ReadFile or WriteFile call moves at most this many bytes.
constexpr size_t kMostPerCall = size_t{1} << 30;

// The error code is taken where the failed call returned, before anything
// else (a CloseHandle) can change it.
[[noreturn]] void Fail(const std::string& dosPath, const std::string& what, DWORD error = ::GetLastError()) {
  throw RunError(dosPath, what + " (" + WindowsErrorText(error) + ")");
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The root of the drive or share that the folder `dir` is on: "C:\" or
// "\\server\share\" ("\" when it names neither).
std::string RootOf(const std::string& dir) {
  if (dir.size() >= 2 && dir[1] == ':' && IsDriveLetter(dir[0])) return dir.substr(0, 2) + "\\";
  if (dir.size() >= 2 && IsSeparator(dir[0]) && IsSeparator(dir[1])) {
    size_t server = dir.find_first_of("\\/", 2);
    if (server == std::string::npos) return dir + "\\";
    size_t share = dir.find_first_of("\\/", server + 1);
    return (share == std::string::npos ? dir : dir.substr(0, share)) + "\\";
  }
  return "\\";
}

DWORD Attributes(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()); }

bool IsFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Moves and replacements that another program holds up (it has the file
// open without sharing its deletion) are tried again for up to this long.
constexpr auto kRetryFor = std::chrono::seconds(2);
constexpr auto kRetryStep = std::chrono::milliseconds(50);

bool HeldByAnother(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool ReadOnly(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// `from` in the place of `to`, which another program has open. One that
// lets the file be deleted (a BBS showing a bulletin) lets it be moved
// aside too, where the system refuses to replace an open file: `to` moves
// aside, `from` takes its name, and the old file goes when its last holder
// closes it.
bool ReplaceMovingAside(const std::wstring& from, const std::wstring& to) {
  const std::wstring aside = to + L".$" + std::to_wstring(::GetCurrentProcessId());
  if (!::MoveFileExW(to.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) return false;
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::MoveFileExW(aside.c_str(), to.c_str(), 0);
    ::SetLastError(error);
    return false;
  }
  ::DeleteFileW(aside.c_str());
  return true;
}

// MoveFileExW, tried again while another program holds the target (or the
// source) open.
bool MoveRetrying(const std::wstring& from, const std::wstring& to, DWORD flags) {
  const auto until = std::chrono::steady_clock::now() + kRetryFor;
  for (;;) {
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) return true;
    DWORD error = ::GetLastError();
    if (HeldByAnother(error) && (flags & MOVEFILE_REPLACE_EXISTING) && IsFile(Attributes(to))) {
      if (ReplaceMovingAside(from, to)) return true;
      error = ::GetLastError();
    }
    if (!HeldByAnother(error) || std::chrono::steady_clock::now() >= until) {
      ::SetLastError(error);
      return false;
    }
    std::this_thread::sleep_for(kRetryStep);
  }
}

// Closes `h` once (it is left invalid, so that a second Close does
// nothing); a failed close is a failed write of `path`.
void CloseFile(HANDLE& h, const std::string& path) {
  if (h == INVALID_HANDLE_VALUE) return;
  HANDLE closing = h;
  h = INVALID_HANDLE_VALUE;
  if (!::CloseHandle(closing)) Fail(path, "cannot be closed");
}

// The file's data and length onto the disk.
void FlushFile(HANDLE h, const std::string& path) {
  if (!::FlushFileBuffers(h)) Fail(path, "cannot be written to the disk");
}

class WindowsReadStream : public ReadStream {
 public:
  WindowsReadStream(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~WindowsReadStream() override { ::CloseHandle(h_); }
  size_t Read(char* buffer, size_t n) override {
    DWORD got = 0;
    if (!::ReadFile(h_, buffer, static_cast<DWORD>(n < kMostPerCall ? n : kMostPerCall), &got, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) return 0;
      Fail(path_, "cannot be read", error);
    }
    return got;
  }
  void Seek(uint64_t offset) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFilePointerEx(h_, to, nullptr, FILE_BEGIN)) Fail(path_, "cannot be read", ::GetLastError());
  }

 private:
  HANDLE h_;
  std::string path_;
};

class WindowsWriteStream : public WriteStream {
 public:
  WindowsWriteStream(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~WindowsWriteStream() override {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD put = 0;
      const size_t n = bytes.size() < kMostPerCall ? bytes.size() : kMostPerCall;
      if (!::WriteFile(h_, bytes.data(), static_cast<DWORD>(n), &put, nullptr)) Fail(path_, "cannot be written");
      if (put == 0) Fail(path_, "cannot be written", ERROR_DISK_FULL);
      bytes.remove_prefix(put);
    }
  }
  void Sync() override { FlushFile(h_, path_); }
  void Close() override { CloseFile(h_, path_); }

 private:
  HANDLE h_;
  std::string path_;
};

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

class WindowsRandomFile : public RandomFile {
 public:
  WindowsRandomFile(HANDLE h, std::string path) : h_(h), path_(std::move(path)) {}
  ~WindowsRandomFile() override {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
  }
  uint64_t Size() override {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h_, &size)) Fail(path_, "cannot be examined");
    return static_cast<uint64_t>(size.QuadPart);
  }
  size_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    size_t done = 0;
    while (done < n) {
      OVERLAPPED o = At(offset + done);
      DWORD got = 0;
      const size_t ask = n - done < kMostPerCall ? n - done : kMostPerCall;
      if (!::ReadFile(h_, buffer + done, static_cast<DWORD>(ask), &got, &o)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF) break;
        Fail(path_, "cannot be read", error);
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      OVERLAPPED o = At(offset + done);
      DWORD put = 0;
      const size_t ask = bytes.size() - done < kMostPerCall ? bytes.size() - done : kMostPerCall;
      if (!::WriteFile(h_, bytes.data() + done, static_cast<DWORD>(ask), &put, &o)) {
        Fail(path_, "cannot be written");
      }
      if (put == 0) Fail(path_, "cannot be written", ERROR_DISK_FULL);
      done += put;
    }
  }
  void Truncate(uint64_t size) override {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFilePointerEx(h_, to, nullptr, FILE_BEGIN) || !::SetEndOfFile(h_)) {
      Fail(path_, "cannot be emptied");
    }
  }
  void Sync() override { FlushFile(h_, path_); }
  void Close() override { CloseFile(h_, path_); }

 private:
  HANDLE h_;
  std::string path_;
};

class WindowsFileLock : public FileLock {
 public:
  explicit WindowsFileLock(HANDLE h) : h_(h) {}
  ~WindowsFileLock() override { ::CloseHandle(h_); }  // closing releases the lock

 private:
  HANDLE h_;
};

// The folder of a Windows path with its closing "\\", which names also a
// drive's or a share's root.
std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? "." : path.substr(0, separator + 1);
}

// The path with each part that exists written as the disk has it (Windows
// finds "DISPLAY" for a folder called "Display"); from the first part that
// does not exist on, as given.
std::string OnDiskCase(const std::string& path) {
  const std::string root = RootOf(path);
  if (root == "\\" || path.size() < root.size()) return path;
  std::string out = path.substr(0, root.size());
  size_t at = root.size();
  bool found = true;
  while (at < path.size()) {
    size_t end = path.find_first_of("\\/", at);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(at, end - at);
    if (found && !part.empty() && part != "." && part != ".." && part.find_first_of("*?") == std::string::npos) {
      WIN32_FIND_DATAW entry;
      HANDLE h = ::FindFirstFileW(WideFromUtf8(out + part).c_str(), &entry);
      if (h == INVALID_HANDLE_VALUE) {
        found = false;
      } else {
        part = Utf8FromWide(entry.cFileName);
        ::FindClose(h);
      }
    }
    out += part;
    if (end < path.size()) out += '\\';
    at = end + 1;
  }
  return out;
}

HANDLE Open(const std::wstring& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

const char* const kNotPlain = "is not a plain file (a folder, a pipe or a device); it is left as it is";

// Open, for a file that must be a plain file on a disk: a folder is
// refused before opening, a device or a pipe (CON, NUL, COM1, a named
// pipe) once opened. `failure` says what could not be done.
HANDLE OpenPlain(const std::string& dosPath, const std::wstring& wide, DWORD access, DWORD disposition,
                 const char* failure, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  const DWORD attributes = Attributes(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw RunError(dosPath, kNotPlain);
  }
  HANDLE h = Open(wide, access, disposition, flags);
  if (h == INVALID_HANDLE_VALUE) Fail(dosPath, failure);
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    throw RunError(dosPath, kNotPlain);
  }
  return h;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
  const std::wstring wide = WideFromUtf8(name);
  std::vector<wchar_t> value(256);
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD n = ::GetEnvironmentVariableW(wide.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (n == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (n < value.size()) return Utf8FromWide(std::wstring_view(value.data(), n));
    value.resize(n);
  }
}

HostFileSystem::HostFileSystem(std::string currentDir, EnvLookup env)
    : currentDir_(std::move(currentDir)), env_(std::move(env)) {}

std::string HostFileSystem::Resolve(const std::string& dosPath) const {
  std::string rest = dosPath;
  std::string base;
  if (rest.size() >= 2 && rest[1] == ':' && IsDriveLetter(rest[0])) {
    const char drive = static_cast<char>(rest[0] >= 'a' ? rest[0] - 32 : rest[0]);
    std::optional<std::string> dir = env_ ? env_(std::string("KALOSCOPE_DRIVE_") + drive) : std::nullopt;
    base = dir && !dir->empty() ? *dir : std::string(1, drive) + ":\\";
    rest = rest.substr(2);
  } else if (rest.size() >= 2 && IsSeparator(rest[0]) && IsSeparator(rest[1])) {
    // \\server\share\...: the share is the base, what follows it the rest.
    const size_t server = rest.find_first_of("\\/", 2);
    const size_t share = server == std::string::npos ? server : rest.find_first_of("\\/", server + 1);
    const size_t end = share == std::string::npos ? rest.size() : share;
    base.assign("\\\\");
    base.append(rest, 2, end - 2);
    for (char& c : base) {
      if (c == '/') c = '\\';
    }
    rest.erase(0, end);
  } else if (!rest.empty() && IsSeparator(rest[0])) {
    base = RootOf(currentDir_);
  } else {
    base = currentDir_;
  }

  // Windows finds each part whatever its case; a DOS name's letters are
  // code page 437.
  std::string path = base.empty() ? "." : base;
  std::string part;
  auto add = [&] {
    if (!part.empty() && part != ".") {
      if (!IsSeparator(path.back())) path += '\\';
      path += Cp437ToUtf8(part);
    }
    part.clear();
  };
  for (char c : rest) {
    if (IsSeparator(c)) {
      add();
    } else {
      part += c;
    }
  }
  add();
  return path;
}

std::optional<std::vector<std::string>> HostFileSystem::FolderNames(const std::string& folder) {
  std::string path = folder.empty() ? currentDir_ : Resolve(folder);
  if (path.empty()) path = ".";
  if (!IsSeparator(path.back())) path += '\\';
  WIN32_FIND_DATAW entry;
  HANDLE h = ::FindFirstFileW(WideFromUtf8(path + "*").c_str(), &entry);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<std::string> names;
  do {
    std::string name = Utf8FromWide(entry.cFileName);
    if (name != "." && name != "..") names.push_back(std::move(name));
  } while (::FindNextFileW(h, &entry));
  ::FindClose(h);
  return names;
}

bool HostFileSystem::Exists(const std::string& path) { return IsFile(Attributes(WideFromUtf8(Resolve(path)))); }

std::unique_ptr<ReadStream> HostFileSystem::OpenRead(const std::string& path) {
  HANDLE h = OpenPlain(path, WideFromUtf8(Resolve(path)), GENERIC_READ, OPEN_EXISTING, "cannot be opened for reading",
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
  return std::make_unique<WindowsReadStream>(h, path);
}

std::unique_ptr<WriteStream> HostFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  // An append asks for appending only: every write lands at the end, also
  // after another program's.
  const bool append = mode == WriteMode::Append;
  HANDLE h = OpenPlain(path, WideFromUtf8(Resolve(path)), append ? FILE_APPEND_DATA : GENERIC_WRITE, OPEN_ALWAYS,
                       "cannot be created");
  // Emptied in place, so that the file keeps what the sysop set on it.
  if (!append && !::SetEndOfFile(h)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    Fail(path, "cannot be created", error);
  }
  return std::make_unique<WindowsWriteStream>(h, path);
}

std::unique_ptr<RandomFile> HostFileSystem::OpenRandom(const std::string& path) {
  HANDLE h = OpenPlain(path, WideFromUtf8(Resolve(path)), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, "cannot be opened");
  return std::make_unique<WindowsRandomFile>(h, path);
}

bool HostFileSystem::Rename(const std::string& from, const std::string& to) {
  const std::wstring a = WideFromUtf8(Resolve(from)), b = WideFromUtf8(Resolve(to));
  if (Attributes(a) == INVALID_FILE_ATTRIBUTES || Attributes(b) != INVALID_FILE_ATTRIBUTES) return false;
  return MoveRetrying(a, b, MOVEFILE_WRITE_THROUGH);
}

bool HostFileSystem::Replace(const std::string& from, const std::string& to) {
  const std::wstring a = WideFromUtf8(Resolve(from)), b = WideFromUtf8(Resolve(to));
  // The new file keeps the attributes the sysop gave the old one (hidden,
  // system, archive), set before the move so that it never lacks them.
  const DWORD old = Attributes(b);
  // Windows replaces no read-only file (and nothing waits for one); a
  // folder in the file's place is left as it is.
  if (ReadOnly(old)) return false;
  if (old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (IsFile(old)) {
    const DWORD keep =
        old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (keep != 0 && keep != FILE_ATTRIBUTE_ARCHIVE) ::SetFileAttributesW(a.c_str(), keep);
  }
  return MoveRetrying(a, b, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool HostFileSystem::Remove(const std::string& path) {
  return ::DeleteFileW(WideFromUtf8(Resolve(path)).c_str()) != 0;
}

std::optional<uint64_t> HostFileSystem::FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(WideFromUtf8(Resolve(path)).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool HostFileSystem::Writable(const std::string& path) {
  const DWORD attributes = Attributes(WideFromUtf8(Resolve(path)));
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool HostFileSystem::FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(WideFromUtf8(FolderOf(Resolve(path))));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HostFileSystem::IsFolder(const std::string& path) {
  const DWORD attributes = Attributes(WideFromUtf8(Resolve(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HostFileSystem::FolderWritable(const std::string& path) {
  // Opening the folder asking for the right to add a file checks the
  // folder's permissions without making anything.
  HANDLE h = ::CreateFileW(WideFromUtf8(FolderOf(Resolve(path))).c_str(), FILE_ADD_FILE, kShareAll, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
}

std::string HostFileSystem::HostPath(const std::string& path) { return OnDiskCase(Resolve(path)); }

std::unique_ptr<FileLock> HostFileSystem::TryLock(const std::string& path) {
  HANDLE h = OpenPlain(path, WideFromUtf8(Resolve(path)), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, "cannot be created");
  // The whole file, as far as it could ever reach; held by this handle.
  OVERLAPPED whole{};
  if (!::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return nullptr;
    Fail(path, "cannot be locked", error);
  }
  return std::make_unique<WindowsFileLock>(h);
}

void HostFileSystem::SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  for (const std::string& path : files) {
    HANDLE h = Open(WideFromUtf8(Resolve(path)), GENERIC_WRITE, OPEN_EXISTING);
    if (h == INVALID_HANDLE_VALUE) Fail(path, "cannot be opened to write it to the disk");
    const BOOL flushed = ::FlushFileBuffers(h);
    const DWORD error = ::GetLastError();
    ::CloseHandle(h);
    if (!flushed) Fail(path, "cannot be written to the disk", error);
  }
  // Names reach the disk with the moves themselves (MOVEFILE_WRITE_THROUGH)
  // and with NTFS's own log; a folder's handle is flushed as well where the
  // host allows it (it needs write access to the folder), and where it
  // does not this does nothing.
  for (const std::string& folder : folders) {
    const std::string host = folder.empty() ? currentDir_ : Resolve(folder);
    HANDLE h = ::CreateFileW(WideFromUtf8(host.empty() ? "." : host).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) continue;
    ::FlushFileBuffers(h);
    ::CloseHandle(h);
  }
}

EntryKind HostFileSystem::Kind(const std::string& path) {
  const DWORD attributes = Attributes(WideFromUtf8(Resolve(path)));
  if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::Missing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return EntryKind::Other;
  return EntryKind::File;
}

namespace {

// The full name of an existing file or folder with every link and
// junction followed, in capitals (Windows names are the same whatever
// their case); nothing when it cannot be opened.
std::optional<std::wstring> FinalName(const std::wstring& path) {
  HANDLE h = ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<wchar_t> name(MAX_PATH);
  DWORD n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  if (n >= name.size()) {
    name.resize(n + 1);
    n = ::GetFinalPathNameByHandleW(h, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
  }
  ::CloseHandle(h);
  if (n == 0 || n >= name.size()) return std::nullopt;
  std::wstring result(name.data(), n);
  ::CharUpperBuffW(result.data(), static_cast<DWORD>(result.size()));
  return result;
}

}  // namespace

std::string HostFileSystem::Identity(const std::string& path) {
  std::wstring wide = WideFromUtf8(Resolve(path));
  std::vector<wchar_t> full(MAX_PATH);
  DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (n > 0 && n < full.size()) wide.assign(full.data(), n);
  if (auto reached = FinalName(wide)) return Utf8FromWide(*reached);
  // Missing: its folder's name and its own, in capitals.
  const size_t separator = wide.find_last_of(L"\\/");
  std::wstring name = separator == std::wstring::npos ? wide : wide.substr(separator + 1);
  ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  if (separator != std::wstring::npos) {
    if (auto folder = FinalName(wide.substr(0, separator + 1))) return Utf8FromWide(*folder + L"\\" + name);
  }
  ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8FromWide(wide);
}

std::optional<std::string> CurrentFolder() {
  std::vector<wchar_t> dir(MAX_PATH);
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(dir.size()), dir.data());
    if (n == 0) return std::nullopt;
    if (n < dir.size()) return Utf8FromWide(std::wstring_view(dir.data(), n));
    dir.resize(n);
  }
}

std::filesystem::path HostPathFromUtf8(const std::string& utf8) { return WideFromUtf8(utf8); }

FILE* OpenHostFile(const std::filesystem::path& path, const char* mode) {
  return ::_wfopen(path.c_str(), WideFromUtf8(mode).c_str());
}

}  // namespace kalo
