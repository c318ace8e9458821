// Everything that touches the disk goes through FileSystem, so that tests
// can run the program on a temporary folder, on files held in memory, or on
// a layer that fails on demand.
//
// Paths are DOS paths as the program forms them ("KALOSCOP.DAT",
// "C:\SF\CALLERS.LOG", "\BBS\DISPLAY\STATS.BBS"): "\" separates the parts,
// a name without a folder is in the current directory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/run_error.h"

namespace kalo {

// Sequential reading of a file, from its start or from a place in it.
class ReadStream {
 public:
  virtual ~ReadStream() = default;
  // Reads up to n bytes; returns 0 at the end of the file. Throws RunError.
  virtual size_t Read(char* buffer, size_t n) = 0;
  // Goes on reading at byte `offset` of the file (forward or back; past
  // the end nothing is read). Throws RunError.
  virtual void Seek(uint64_t offset) = 0;
};

// Sequential writing (a new, emptied or appended file).
class WriteStream {
 public:
  virtual ~WriteStream() = default;
  // Throws RunError when the bytes cannot be written (a full disk).
  virtual void Write(std::string_view bytes) = 0;
  // Makes the bytes written so far reach the disk itself, so that they
  // survive a power cut (one flush of the file's data). Throws RunError.
  virtual void Sync() = 0;
  // Flushes and closes; throws RunError on failure. Idempotent.
  virtual void Close() = 0;
};

// Random access to a file of fixed-length records.
class RandomFile {
 public:
  virtual ~RandomFile() = default;
  virtual uint64_t Size() = 0;
  // Reads up to n bytes at offset; returns the count read (less at the end).
  virtual size_t ReadAt(uint64_t offset, char* buffer, size_t n) = 0;
  // Writes at offset, growing the file when needed. Throws RunError.
  virtual void WriteAt(uint64_t offset, std::string_view bytes) = 0;
  // Cuts the file to `size` bytes (or grows it with zero bytes). Throws
  // RunError.
  virtual void Truncate(uint64_t size) = 0;
  // As WriteStream::Sync.
  virtual void Sync() = 0;
  virtual void Close() = 0;
};

enum class WriteMode { Truncate, Append };

// What a path names, a link at its end not followed.
enum class EntryKind { Missing, File, Link, Folder, Other };

// An exclusive lock on a file, held until it is destroyed (and released by
// the system when the process ends, however it ends).
class FileLock {
 public:
  virtual ~FileLock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual bool Exists(const std::string& path) = 0;
  // Opens an existing file for reading (shared: another program may keep
  // it open and write to it). Throws RunError when it cannot be opened.
  // The opening calls below refuse what is not a plain file (a folder, a
  // pipe, a device) with RunError instead of waiting on it.
  virtual std::unique_ptr<ReadStream> OpenRead(const std::string& path) = 0;
  // Creates the file (or empties it, or opens it for appending).
  virtual std::unique_ptr<WriteStream> OpenWrite(const std::string& path, WriteMode mode) = 0;
  // Opens for random access, creating an empty file when it is missing.
  virtual std::unique_ptr<RandomFile> OpenRandom(const std::string& path) = 0;

  // Gives `from` the full path `to`; false (and nothing changes) when
  // `from` is missing or `to` already exists.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // Puts `from` in the place of `to`, replacing it in one step; false on
  // failure (nothing changes then). What the sysop set on `to` stays: its
  // permissions, and a symbolic link (its target is replaced).
  virtual bool Replace(const std::string& from, const std::string& to) = 0;
  // Deletes the file; false when it was missing or cannot be deleted.
  virtual bool Remove(const std::string& path) = 0;

  // The file's length; nothing when it is missing.
  virtual std::optional<uint64_t> FileSize(const std::string& path) = 0;
  // False for a file that exists and may not be written (read-only).
  virtual bool Writable(const std::string& path) = 0;
  // True when the folder of the path exists.
  virtual bool FolderExists(const std::string& path) = 0;
  // True when the path itself names a folder.
  virtual bool IsFolder(const std::string& path) = 0;
  // True when the folder of the path exists and a new file may be made in
  // it. Nothing is created to find out.
  virtual bool FolderWritable(const std::string& path) = 0;
  // The path as the host writes it, for messages: the host's separators,
  // the case of the parts that exist, from the root ("/srv/bbs/DISPLAY/
  // STATS.BBS"). A path the host cannot place (a drive no setting maps)
  // is given as it is.
  virtual std::string HostPath(const std::string& path) = 0;
  // Takes an exclusive lock on the file (created when missing); nothing
  // when another process holds it. Throws RunError when the file cannot be
  // created.
  virtual std::unique_ptr<FileLock> TryLock(const std::string& path) = 0;

  // Makes the bytes of `files` (as WriteStream::Sync does) and the names
  // in `folders` ("" the current one, else ending in "\\": files created,
  // renamed or deleted there) reach the disk itself, as quickly as the host
  // allows: it may flush them side by side. Throws RunError naming a file
  // or folder that cannot be flushed.
  virtual void SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) = 0;
  // What is at the path; a link at its end is told as a link.
  virtual EntryKind Kind(const std::string& path) = 0;
  // The names of the entries of a folder (a DOS path of a folder; "" for
  // the current one), in no order; nothing when it cannot be read, or from
  // a file system that cannot list a folder. For finding the files whose
  // names follow a pattern without asking after every name they could have.
  virtual std::optional<std::vector<std::string>> FolderNames(const std::string& folder) {
    static_cast<void>(folder);
    return std::nullopt;
  }
  // The file the path reaches, every link followed: two paths that reach
  // the same file (another spelling, "..", a drive, a link) have the same
  // identity. A missing file's is its folder's followed by its name.
  virtual std::string Identity(const std::string& path) = 0;
};

// Gathers small writes into pieces of `piece` bytes for the stream it
// wraps: callers write a line at a time, the disk sees few large writes.
class BufferedWriteStream : public WriteStream {
 public:
  explicit BufferedWriteStream(std::unique_ptr<WriteStream> inner, size_t piece = size_t{1} << 16);
  ~BufferedWriteStream() override = default;
  void Write(std::string_view bytes) override;
  void Sync() override;
  void Close() override;

 private:
  void Flush();
  std::unique_ptr<WriteStream> inner_;
  std::string waiting_;
  size_t piece_;
};

// The key a DOS path is known by whatever the case of its letters: upper
// case, "\" between the parts, no leading ".\".
std::string DosPathKey(std::string_view path);

// The folder part of a DOS path, with its trailing "\" ("" for a bare name).
std::string DosDirectory(std::string_view path);
// The name part of a DOS path.
std::string DosFileName(std::string_view path);

}  // namespace kalo
