/*
 * Builds the fixed-wording lines of the operators' text lists and appends them through one
 * buffered stream per list. The line methods differ only in the pieces they pass to Append, which
 * opens a list's file when needed and ends the line. Lines may wait in the buffers until Close.
 * The new-user list is also read back and deleted here, under the same file name.
 */
#include "files/operator_lists.h"

#include "platform/file_commands.h"
#include "platform/line_reader.h"
#include "platform/text_file.h"
#include "text/basic_text.h"

namespace kalo {

namespace {

const char* const kNewUserList = "KALONEWU.LST";
constexpr size_t kUploadNameWidth = 15;

}  // namespace

// The path is not copied, so it must outlive the list; the string literals passed in do.
struct OperatorLists::List {
  explicit List(const char* path) : path(path) {}
  const char* path;
  std::unique_ptr<WriteStream> out;  // open (buffered) from the first line on
};

OperatorLists::OperatorLists(FileSystem& fs)
    : fs_(fs),
      newUsers_(std::make_unique<List>(kNewUserList)),
      asleep_(std::make_unique<List>("KALOTOUT.LST")),
      uploads_(std::make_unique<List>("KALOUPLD.LST")),
      unrecognised_(std::make_unique<List>("KALOTEST.LST")) {
  uploads_->out = std::make_unique<BufferedWriteStream>(fs_.OpenWrite(uploads_->path, WriteMode::Append));
}

// Defaulted here because List is complete only in this file, and unique_ptr needs the complete
// type to delete it.
OperatorLists::~OperatorLists() = default;

void OperatorLists::Append(List& list, std::string_view a, std::string_view b, std::string_view c,
                           std::string_view d) {
  if (!list.out) list.out = std::make_unique<BufferedWriteStream>(fs_.OpenWrite(list.path, WriteMode::Append));
  // Empty parts add nothing, so an empty unrecognised line still leaves a bare CR LF.
  for (std::string_view part : {a, b, c, d, std::string_view("\r\n")}) list.out->Write(part);
}

void OperatorLists::NewUser(std::string_view name, std::string_view date) {
  Append(*newUsers_, "[ ] ", name, "is a new user as of ", date);
}

// No blank is added after the name, so it must bring its own.
void OperatorLists::FellAsleep(std::string_view name, std::string_view date) {
  Append(*asleep_, name, "Fell asleep at the keyboard on ", date);
}

void OperatorLists::Upload(std::string_view fileName, std::string_view name, std::string_view date) {
  // Append takes four parts, so " On " and the date are joined; the temporary string lives until
  // the call returns.
  Append(*uploads_, PadRight(fileName, kUploadNameWidth), " Uploaded By ", name, std::string(" On ").append(date));
}

void OperatorLists::SysopUpload(std::string_view fileName, std::string_view name, std::string_view date) {
  Append(*uploads_, PadRight(fileName, kUploadNameWidth), "SYSOP Upload By ", name,
         std::string(" On ").append(date));
}

void OperatorLists::Unrecognised(std::string_view line) { Append(*unrecognised_, line); }

void OperatorLists::Close() {
  for (List* list : {newUsers_.get(), asleep_.get(), uploads_.get(), unrecognised_.get()}) {
    if (!list->out) continue;
    // Moved out first, so that a stream whose Close throws is not closed again by a later call.
    auto out = std::move(list->out);
    out->Close();
  }
}

NewUserList::NewUserList(FileSystem& fs) : fs_(fs) {
  // Created empty when missing, as a list nobody added to yet.
  TouchFile(fs_, kNewUserList);
}

void NewUserList::ForEach(const std::function<void(std::string_view)>& entry) const {
  LineReader reader(fs_.OpenRead(kNewUserList));
  std::string_view line;
  while (reader.ReadLineView(line)) entry(line);
}

// Must come after RunMonthEndCommands, which skips its copy without complaint when the list is
// gone.
std::string DeleteNewUserList(FileSystem& fs) {
  RemoveFile(fs, kNewUserList);
  return kNewUserList;
}

}  // namespace kalo
