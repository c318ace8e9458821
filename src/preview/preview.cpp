#include "preview/preview.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/host_file_system.h"
#include "preview/ansi_screen.h"
#include "preview/html_page.h"

namespace kalo::preview {

namespace {

namespace stdfs = std::filesystem;

const char* const kUsage =
    "Usage: kaloscope-preview DISPLAY_FOLDER [OUTPUT_FOLDER]\n"
    "\n"
    "Writes an HTML page for each .CLR bulletin in DISPLAY_FOLDER that shows\n"
    "it as a caller's 80-column ANSI terminal does (STATS.CLR -> STATS.html),\n"
    "and index.html, which lists the bulletins by title. OUTPUT_FOLDER is\n"
    "DISPLAY_FOLDER/preview unless given; it is made when missing.\n"
    "\n"
    "Exit codes: 0 done, 1 the folder could not be read or a page could not\n"
    "be written, 2 bad arguments.\n";

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Reason(int error) { return std::strerror(error); }

// Reads a whole file; on failure returns false with the reason.
bool ReadFile(const stdfs::path& path, std::string& content, std::string& reason) {
  errno = 0;
  FILE* f = OpenHostFile(path, "rb");
  if (!f) {
    reason = Reason(errno);
    return false;
  }
  content.clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
  bool failed = std::ferror(f) != 0;
  int error = errno;
  std::fclose(f);
  if (failed) {
    reason = Reason(error ? error : EIO);
    return false;
  }
  return true;
}

bool WriteFile(const stdfs::path& path, std::string_view content, std::string& reason) {
  errno = 0;
  FILE* f = OpenHostFile(path, "wb");
  if (!f) {
    reason = Reason(errno);
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  int error = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) reason = Reason(error ? error : EIO);
  return ok;
}

struct Bulletin {
  stdfs::path path;
  std::string fileName;
};

// The .CLR files of the folder (of any case), sorted by name without
// regard to case.
bool FindBulletins(const stdfs::path& folder, std::vector<Bulletin>& bulletins, std::string& reason) {
  std::error_code ec;
  stdfs::directory_iterator it(folder, ec);
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const stdfs::path& path = it->path();
    if (Lower(path.extension().string()) != ".clr") continue;
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    bulletins.push_back({path, path.filename().string()});
  }
  if (ec) {
    reason = ec.message();
    return false;
  }
  std::sort(bulletins.begin(), bulletins.end(), [](const Bulletin& a, const Bulletin& b) {
    std::string la = Lower(a.fileName), lb = Lower(b.fileName);
    return la != lb ? la < lb : a.fileName < b.fileName;
  });
  return true;
}

// STATS.CLR -> STATS.html; a bulletin named INDEX keeps its extension
// (INDEX.CLR.html), so that its page is not taken for the index.
std::string PageName(const Bulletin& b) {
  std::string stem = b.path.stem().string();
  if (Lower(stem) == "index") return b.fileName + ".html";
  return stem + ".html";
}

}  // namespace

int RunPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  bool option = std::any_of(arguments.begin(), arguments.end(),
                            [](const std::string& a) { return a.size() > 1 && a[0] == '-'; });
  bool empty = std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return a.empty(); });
  if (arguments.empty() || arguments.size() > 2 || option || empty) {
    err << "kaloscope-preview: expects DISPLAY_FOLDER [OUTPUT_FOLDER] (see kaloscope-preview --help)\n";
    return 2;
  }
  stdfs::path display = arguments[0];
  stdfs::path output = arguments.size() == 2 ? stdfs::path(arguments[1]) : display / "preview";

  std::vector<Bulletin> bulletins;
  std::string reason;
  if (!FindBulletins(display, bulletins, reason)) {
    err << "kaloscope-preview: cannot read the folder " << display.string() << ": " << reason << "\n";
    return 1;
  }
  std::error_code ec;
  stdfs::create_directories(output, ec);
  if (ec) {
    err << "kaloscope-preview: cannot make the folder " << output.string() << ": " << ec.message() << "\n";
    return 1;
  }

  int exitCode = 0;
  std::vector<IndexEntry> entries;
  for (const Bulletin& b : bulletins) {
    std::string content;
    if (!ReadFile(b.path, content, reason)) {
      err << "kaloscope-preview: cannot read " << b.path.string() << ": " << reason << "\n";
      exitCode = 1;
      continue;
    }
    std::vector<Row> rows = PlayOnScreen(content);
    std::string title = ScreenTitle(rows);
    if (title.empty()) title = b.fileName;
    IndexEntry entry{title, b.fileName, PageName(b)};
    stdfs::path page = output / entry.pageName;
    if (!WriteFile(page, ScreenPage(rows, title), reason)) {
      err << "kaloscope-preview: cannot write " << page.string() << ": " << reason << "\n";
      exitCode = 1;
      continue;
    }
    entries.push_back(std::move(entry));
  }
  stdfs::path index = output / "index.html";
  if (!WriteFile(index, IndexPage(entries), reason)) {
    err << "kaloscope-preview: cannot write " << index.string() << ": " << reason << "\n";
    return 1;
  }
  out << "Wrote " << entries.size() << (entries.size() == 1 ? " page" : " pages") << " and index.html in "
      << output.string() << "\n";
  return exitCode;
}

}  // namespace kalo::preview
