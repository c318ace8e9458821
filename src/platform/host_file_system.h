// The FileSystem on the host's disk. DOS paths are mapped onto host paths:
// "\" (or "/") separates the parts; each part that exists is found whatever
// its case; a part that does not exist keeps the name as given; a drive X:
// is the folder named by the setting KALOSCOPE_DRIVE_X; a path beginning
// with "\" starts at the host's root; any other path starts at the current
// directory given to the constructor.
//
// On Windows (host_file_system_windows.cpp) the system finds the parts
// whatever their case; a drive X: without the setting is the real drive,
// "\\server\share\..." a network share, and a path beginning with a single
// "\" starts at the root of the current directory's drive (or share). The
// letters of a DOS name are code page 437; host paths are UTF-8.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace kalo {

class HostFileSystem : public FileSystem {
 public:
  using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

  // `currentDir` is a host folder; `env` looks up settings (the drives).
  HostFileSystem(std::string currentDir, EnvLookup env);

  // The host path that a DOS path stands for. Throws RunError for a drive
  // that no setting maps.
  std::string Resolve(const std::string& dosPath) const;

  bool Exists(const std::string& path) override;
  std::unique_ptr<ReadStream> OpenRead(const std::string& path) override;
  std::unique_ptr<WriteStream> OpenWrite(const std::string& path, WriteMode mode) override;
  std::unique_ptr<RandomFile> OpenRandom(const std::string& path) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Replace(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  std::optional<uint64_t> FileSize(const std::string& path) override;
  bool Writable(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool IsFolder(const std::string& path) override;
  bool FolderWritable(const std::string& path) override;
  std::string HostPath(const std::string& path) override;
  std::unique_ptr<FileLock> TryLock(const std::string& path) override;
  void SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) override;
  EntryKind Kind(const std::string& path) override;
  std::string Identity(const std::string& path) override;
  std::optional<std::vector<std::string>> FolderNames(const std::string& folder) override;

 private:
  std::string currentDir_;
  EnvLookup env_;
};

// Looks settings up in the process environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// The process's current directory as a host path; nothing when it cannot
// be had.
std::optional<std::string> CurrentFolder();

// The host path of a UTF-8 one (a setting's value, CurrentFolder()).
std::filesystem::path HostPathFromUtf8(const std::string& utf8);

// std::fopen of a host path, with the mode "rb" or "wb" (on Windows by the
// UTF-16 name that the path holds there). errno says why it failed.
FILE* OpenHostFile(const std::filesystem::path& path, const char* mode);

}  // namespace kalo
