/*
 * Passes file operations on to a wrapped file system unless they are to fail. An operation that
 * can fail first goes through Step, which numbers and logs it and says whether it fails; a write
 * then goes through Fit, which takes its bytes off the room left. Handles from OpenWrite and
 * OpenRandom report back to the same FaultyFileSystem, so one numbering covers all files and that
 * object must outlive its handles. Failed opens, writes, truncates, syncs and closes throw through
 * Fail, while renames, replaces and removes return false.
 */
#include "testing/faulty_file_system.h"

#include <algorithm>

#include "text/basic_text.h"

namespace kalo::testing {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw RunError(path, what + " (injected fault)");
}

// What both wrapped handles share: the file they wrap, its name, and a
// close that the fault plan may refuse.
template <typename Base>
class FaultyHandle : public Base {
 public:
  FaultyHandle(FaultyFileSystem& fs, std::unique_ptr<Base> inner, std::string path)
      : fs_(fs), inner_(std::move(inner)), path_(std::move(path)) {}
  void Sync() override {
    if (fs_.Step(FileOp::Sync, path_)) Fail(path_, "cannot be written to the disk");
    inner_->Sync();
  }
  void Close() override {
    // Only the first call counts: a second one is neither numbered nor passed on, even when the
    // first was refused.
    if (closed_) return;
    closed_ = true;
    if (fs_.Step(FileOp::Close, path_)) Fail(path_, "cannot be closed");
    inner_->Close();
    // Reached only after the wrapped handle has closed, so the hook finds the finished file.
    fs_.Done(path_);
  }

 protected:
  FaultyFileSystem& fs_;
  std::unique_ptr<Base> inner_;
  std::string path_;

 private:
  bool closed_ = false;
};

class FaultyWriteStream : public FaultyHandle<WriteStream> {
 public:
  using FaultyHandle::FaultyHandle;
  void Write(std::string_view bytes) override {
    if (fs_.Step(FileOp::Write, path_)) {
      // Half is rounded down: of 5 bytes, 2 are stored. They bypass Fit and so take no room.
      inner_->Write(bytes.substr(0, bytes.size() / 2));
      Fail(path_, "cannot be written (disk full)");
    }
    // With 10 bytes left, a write of 6 fits and leaves 4; the next write of 6 stores 4 and throws,
    // and later ones store nothing.
    uint64_t fit = fs_.Fit(bytes.size());
    if (fit < bytes.size()) {
      inner_->Write(bytes.substr(0, fit));
      Fail(path_, "cannot be written (disk full)");
    }
    inner_->Write(bytes);
  }
};

class FaultyRandomFile : public FaultyHandle<RandomFile> {
 public:
  using FaultyHandle::FaultyHandle;
  uint64_t Size() override { return inner_->Size(); }
  size_t ReadAt(uint64_t offset, char* buffer, size_t n) override {
    return inner_->ReadAt(offset, buffer, n);
  }
  void WriteAt(uint64_t offset, std::string_view bytes) override {
    if (fs_.Step(FileOp::WriteAt, path_)) {
      inner_->WriteAt(offset, bytes.substr(0, bytes.size() / 2));
      Fail(path_, "cannot be written (disk full)");
    }
    // Only the bytes that grow the file take room on the disk.
    uint64_t size = inner_->Size();
    uint64_t end = offset + bytes.size();
    // Counts from the old end or from the offset, whichever is further, so a gap left before the
    // offset takes no room.
    uint64_t growth = end > size ? end - std::max(size, offset) : 0;
    uint64_t fit = fs_.Fit(growth);
    if (fit < growth) {
      // Bytes over the existing part are kept in full, plus the growth that fits. With size 100,
      // offset 90 and 30 bytes, the growth is 20; if 5 fit, 10 + 5 = 15 bytes are written.
      uint64_t keep = (std::max(size, offset) - offset) + fit;
      inner_->WriteAt(offset, bytes.substr(0, keep));
      Fail(path_, "cannot be written (disk full)");
    }
    inner_->WriteAt(offset, bytes);
  }
  void Truncate(uint64_t size) override {
    if (fs_.Step(FileOp::Truncate, path_)) Fail(path_, "cannot be emptied");
    inner_->Truncate(size);
  }
};

}  // namespace

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::OpenRead: return "OpenRead";
    case FileOp::OpenWrite: return "OpenWrite";
    case FileOp::OpenRandom: return "OpenRandom";
    case FileOp::Write: return "Write";
    case FileOp::WriteAt: return "WriteAt";
    case FileOp::Truncate: return "Truncate";
    case FileOp::Close: return "Close";
    case FileOp::Rename: return "Rename";
    case FileOp::Replace: return "Replace";
    case FileOp::Remove: return "Remove";
    case FileOp::Sync: return "Sync";
    case FileOp::SyncFolder: return "SyncFolder";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new FileOp lacks a name.
  return "?";
}

bool FaultyFileSystem::Step(FileOp op, const std::string& path, const std::string& target) {
  // The first operation is number 1, so the initial 0 of failAt_ and stopAt_ matches none.
  FileOpRecord r{static_cast<int>(log_.size()) + 1, op, path, target};
  log_.push_back(r);
  // Tested before the operation reaches the wrapped file system, so `stop` sees the files as the
  // previous operation left them. A stop is not recorded in fired_.
  if (r.number == stopAt_ && stop_) {
    stop_();
    throw RunError(path, "the machine stopped here");
  }
  bool fail = r.number == failAt_;
  // Unlike failAt_, the name matches again at each creating open, in whatever folder the file is.
  if (!failName_.empty() && (op == FileOp::OpenWrite || op == FileOp::OpenRandom) &&
      UpperCase(DosFileName(path)) == UpperCase(failName_)) {
    fail = true;
  }
  // Keeps the first fault only; later ones still fail but leave the record alone.
  if (fail && !fired_) fired_ = r;
  return fail;
}

uint64_t FaultyFileSystem::Fit(uint64_t n) {
  if (!bytesLeft_) return n;
  uint64_t fit = std::min(n, *bytesLeft_);
  *bytesLeft_ -= fit;
  // Fit does not log anything itself: the write has just gone through Step, so the last record is
  // the one that ran out of room.
  if (fit < n && !fired_) fired_ = log_.empty() ? FileOpRecord{} : log_.back();
  return fit;
}

std::unique_ptr<ReadStream> FaultyFileSystem::OpenRead(const std::string& path) {
  if (Step(FileOp::OpenRead, path)) Fail(path, "cannot be opened for reading");
  // The stream is returned unwrapped: only the open is numbered, not the reads.
  return inner_.OpenRead(path);
}

std::unique_ptr<WriteStream> FaultyFileSystem::OpenWrite(const std::string& path, WriteMode mode) {
  if (Step(FileOp::OpenWrite, path)) Fail(path, "cannot be created");
  // The wrapped open comes after Step, so an open made to fail neither creates nor empties the
  // file.
  return std::make_unique<FaultyWriteStream>(*this, inner_.OpenWrite(path, mode), path);
}

std::unique_ptr<RandomFile> FaultyFileSystem::OpenRandom(const std::string& path) {
  if (Step(FileOp::OpenRandom, path)) Fail(path, "cannot be opened");
  return std::make_unique<FaultyRandomFile>(*this, inner_.OpenRandom(path), path);
}

bool FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Step(FileOp::Rename, from, to)) return false;
  // Step has already numbered the operation, and Refuse reuses that number for its record.
  if (refuseRenames_) return Refuse(from, to);
  bool ok = inner_.Rename(from, to);
  // The hook runs for both names, first the one that is gone, then the one that now holds the
  // file.
  if (ok) {
    Done(from);
    Done(to);
  }
  return ok;
}

bool FaultyFileSystem::Replace(const std::string& from, const std::string& to) {
  if (Step(FileOp::Replace, from, to)) return false;
  if (refuseRenames_) return Refuse(from, to);
  bool ok = inner_.Replace(from, to);
  if (ok) {
    Done(from);
    Done(to);
  }
  return ok;
}

void FaultyFileSystem::SyncToDisk(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
  // All files and folders are stepped through before anything is synced, so a fault at the second
  // file leaves the first one unsynced too.
  for (const std::string& path : files) {
    if (Step(FileOp::Sync, path)) Fail(path, "cannot be written to the disk");
  }
  for (const std::string& folder : folders) {
    // An empty folder name is shown as "." in the message.
    if (Step(FileOp::SyncFolder, folder)) Fail(folder.empty() ? "." : folder, "cannot have its names written to the disk");
  }
  inner_.SyncToDisk(files, folders);
}

bool FaultyFileSystem::Remove(const std::string& path) {
  if (Step(FileOp::Remove, path)) return false;
  bool ok = inner_.Remove(path);
  if (ok) Done(path);
  return ok;
}

}  // namespace kalo::testing
