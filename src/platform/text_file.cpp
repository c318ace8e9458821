/*
 * Reads and writes CR LF text, and replaces files whole by way of a temporary file beside them.
 * WholeFileWriter takes any number of Write calls, then one Commit; out_ is set only while the
 * temporary file is being written, so nothing may be written after Commit or a failure.
 */
#include "platform/text_file.h"

#include "platform/line_reader.h"

namespace kalo {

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

WholeFileWriter::WholeFileWriter(FileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), temp_(path_ + ".$$$") {
  try {
    out_ = fs_.OpenWrite(temp_, WriteMode::Truncate);
  } catch (const RunError& e) {
    // The destructor does not run when a constructor throws, so Fail removes the temporary file.
    Fail(e);
  }
}

WholeFileWriter::~WholeFileWriter() {
  if (!out_) return;
  try {
    // The stream is let go before its file is removed.
    out_.reset();
    fs_.Remove(temp_);
  } catch (...) {
  }
}

void WholeFileWriter::Fail(const RunError& e) {
  out_.reset();
  fs_.Remove(temp_);
  // The error names the target, not the temporary file.
  throw RunError(path_, e.Reason());
}

void WholeFileWriter::Write(std::string_view bytes) {
  try {
    out_->Write(bytes);
  } catch (const RunError& e) {
    Fail(e);
  }
}

void WholeFileWriter::Commit() {
  try {
    out_->Close();
  } catch (const RunError& e) {
    Fail(e);
  }
  // From here the destructor has nothing to clean up.
  out_.reset();
  if (!fs_.Replace(temp_, path_)) {
    fs_.Remove(temp_);
    throw RunError(path_, "cannot be replaced");
  }
}

void ReplaceFileWhole(FileSystem& fs, const std::string& path, std::string_view bytes) {
  WholeFileWriter file(fs, path);
  file.Write(bytes);
  file.Commit();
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
