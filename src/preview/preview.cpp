/*
 * Runs the command line tool that turns bulletins into HTML, either from a display folder or as a
 * whole site for the board in the current folder. Both ways find the bulletins, make the output
 * folder and pass the list to one page builder, which gets its writing step as a function. The
 * builder returns entries only for pages that were written, and the index is made from these, last
 * of all. A bulletin that fails is reported and remembered in the exit code while the others go
 * on; an unreadable folder or a failed index ends the run with 1.
 */
#include "preview/preview.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

#include "model/run_date.h"
#include "platform/clock.h"
#include "platform/host_file_system.h"
#include "platform/scratch_file_system.h"
#include "platform/text_file.h"
#include "preview/ansi_screen.h"
#include "preview/board_figures.h"
#include "preview/html_page.h"
#include "preview/site_page.h"
#include "preview/stats_json.h"

namespace kalo::preview {

namespace {

namespace stdfs = std::filesystem;

const char* const kUsage =
    "Usage: kaloscope-preview DISPLAY_FOLDER [OUTPUT_FOLDER]\n"
    "       kaloscope-preview --site OUTPUT_FOLDER\n"
    "\n"
    "Writes an HTML page for each .CLR bulletin in DISPLAY_FOLDER that shows\n"
    "it as a caller's 80-column ANSI terminal does (STATS.CLR -> STATS.html),\n"
    "and index.html, which lists the bulletins by title. OUTPUT_FOLDER is\n"
    "DISPLAY_FOLDER/preview unless given; it is made when missing.\n"
    "\n"
    "--site, run in the board's folder (where KALOSCOP.CFG is), writes the\n"
    "board's site into OUTPUT_FOLDER: index.html (this month so far, the calls\n"
    "per month, by hour and by weekday, the top callers and downloads), a page\n"
    "for each bulletin of DISPLAY_DIR, and stats.json with the same figures.\n"
    "Each file is put in place whole; the board's files are only read.\n"
    "\n"
    "Exit codes: 0 done, 1 the folder could not be read or a page could not\n"
    "be written, 2 bad arguments.\n";

// Changes only ASCII letters, whatever the locale, and leaves other bytes as they are. Used for
// comparing; the names themselves keep their case.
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
  // Cleared so that a value left by an earlier call is not reported as the reason here.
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
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  bool failed = std::ferror(f) != 0;
  // Saved before fclose, which may change errno.
  int error = errno;
  std::fclose(f);
  if (failed) {
    // A stream can fail without setting errno; a general input/output error is then reported
    // instead of "success".
    reason = Reason(error ? error : EIO);
    return false;
  }
  return true;
}

// Writes straight into the target file, replacing what it held; the site's pages go through
// ReplaceFileWhole instead.
bool WriteFile(const stdfs::path& path, std::string_view content, std::string& reason) {
  errno = 0;
  FILE* f = OpenHostFile(path, "wb");
  if (!f) {
    reason = Reason(errno);
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  int error = errno;
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first. An
  // earlier write error keeps its own reason.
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
  // Uses the calls that report through `ec` instead of throwing. If the folder cannot be opened
  // the loop is skipped, and an error midway ends it; both are handled below.
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    const stdfs::path& path = it->path();
    if (Lower(path.extension().string()) != ".clr") continue;
    std::error_code typeError;
    // Has its own error code, so an entry whose type cannot be read is passed over without ending
    // the listing.
    if (!it->is_regular_file(typeError)) continue;
    bulletins.push_back({path, path.filename().string()});
  }
  if (ec) {
    reason = ec.message();
    return false;
  }
  // The system lists files in no fixed order. Names that differ only in case are settled by their
  // bytes: A.CLR comes before a.clr.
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
  // Case is ignored because Index.html and index.html are the same file on some hosts.
  if (Lower(stem) == "index") return b.fileName + ".html";
  return stem + ".html";
}

// The page of each bulletin, handed to `put` with its file name (put
// reports a page it cannot write and returns false); the entries of the
// pages written. A bulletin that cannot be read, or whose page cannot be
// written, sets `exitCode` to 1.
std::vector<IndexEntry> BulletinPages(const std::vector<Bulletin>& bulletins, std::ostream& err, int& exitCode,
                                      const std::function<bool(const std::string&, const std::string&)>& put) {
  std::vector<IndexEntry> entries;
  for (const Bulletin& b : bulletins) {
    std::string content;
    std::string reason;
    if (!ReadFile(b.path, content, reason)) {
      err << "kaloscope-preview: cannot read " << b.path.string() << ": " << reason << "\n";
      exitCode = 1;
      continue;
    }
    std::vector<Row> rows = PlayOnScreen(content);
    std::string title = ScreenTitle(rows);
    // A bulletin with a blank screen still needs text for its link, so it goes by its file name.
    if (title.empty()) title = b.fileName;
    IndexEntry entry{title, b.fileName, PageName(b)};
    // The page is written under the name kept in the entry, so the index link and the file agree.
    if (!put(entry.pageName, ScreenPage(rows, title))) {
      exitCode = 1;
      continue;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The host folder of a DOS folder of the board ("" for the board's own).
stdfs::path HostFolder(HostFileSystem& board, const std::string& cwd, const std::string& dosFolder) {
  if (dosFolder.empty()) return HostPathFromUtf8(cwd);
  return HostPathFromUtf8(board.Resolve(dosFolder));
}

// The date of the page: KALOSCOPE_TODAY (MM-DD-YYYY) when set, as for a
// run, else the system's.
std::optional<std::string> Today(std::ostream& err) {
  if (auto today = ProcessEnvironment("KALOSCOPE_TODAY")) {
    // A malformed value stops the run instead of falling back to the system's date.
    if (IsDosDate(*today)) return today;
    err << "kaloscope-preview: KALOSCOPE_TODAY must be a date MM-DD-YYYY, not \"" << *today << "\"\n";
    return std::nullopt;
  }
  return SystemClock().Today();
}

// The board's site: read from the board in the current folder (through a
// scratch layer, so that nothing of it can change), written to `output`,
// each file whole: a web server serving the folder never sends half a
// page. The index goes last, when the pages it links to are there.
int RunSite(const std::string& output, std::ostream& out, std::ostream& err) {
  const std::optional<std::string> cwd = CurrentFolder();
  if (!cwd) {
    err << "kaloscope-preview: the current folder cannot be read\n";
    return 1;
  }
  const std::optional<std::string> today = Today(err);
  // Today has already written the message; a bad date counts as a bad argument.
  if (!today) return 2;
  HostFileSystem disk(*cwd, ProcessEnvironment);
  ScratchFileSystem board(disk, [](const std::string&) { return true; });

  // Declared outside the try block because both are needed after it.
  BoardFigures figures;
  stdfs::path display;
  try {
    figures = ReadBoardFigures(board, ReadRunDate(*today));
    display = HostFolder(disk, *cwd, figures.displayDir);
  } catch (const RunError& e) {
    err << "kaloscope-preview: " << e.what() << "\n";
    return 1;
  }
  std::vector<Bulletin> bulletins;
  std::string reason;
  // Done before the output folder is made, so an unreadable display folder leaves nothing behind.
  if (!FindBulletins(display, bulletins, reason)) {
    err << "kaloscope-preview: cannot read the folder " << display.string() << ": " << reason << "\n";
    return 1;
  }
  // Made absolute, so a relative folder is taken from the current one and messages show the full
  // path.
  const stdfs::path target = stdfs::absolute(HostPathFromUtf8(output));
  std::error_code ec;
  stdfs::create_directories(target, ec);
  // A folder that already exists is no error.
  if (ec) {
    err << "kaloscope-preview: cannot make the folder " << target.string() << ": " << ec.message() << "\n";
    return 1;
  }
  HostFileSystem site(target.string(), ProcessEnvironment);
  // Turns the exception into a message and false, so that one failed page does not stop the
  // builder's loop.
  auto put = [&](const std::string& name, const std::string& content) {
    try {
      ReplaceFileWhole(site, name, content);
      return true;
    } catch (const RunError& e) {
      err << "kaloscope-preview: cannot write " << (target / name).string() << ": " << e.Reason() << "\n";
      return false;
    }
  };

  int exitCode = 0;
  const std::vector<IndexEntry> entries = BulletinPages(bulletins, err, exitCode, put);
  // Evaluated left to right: if stats.json fails, the index is not written and an earlier one
  // stays.
  if (!put("stats.json", StatsJson(figures)) || !put("index.html", SitePage(figures, entries))) return 1;
  out << "Wrote index.html, stats.json and " << entries.size() << (entries.size() == 1 ? " page" : " pages")
      << " in " << target.string() << "\n";
  // Still 1 when a bulletin was skipped, although the index and the other pages were written.
  return exitCode;
}

}  // namespace

int RunPreview(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  // Must come before the option test below, which would refuse --site for its dash. An empty
  // folder name falls through to the usage error.
  if (arguments.size() == 2 && arguments[0] == "--site" && !arguments[1].empty()) {
    return RunSite(arguments[1], out, err);
  }
  // A lone "-" is one character long, so it passes as a folder name.
  bool option = std::any_of(arguments.begin(), arguments.end(),
                            [](const std::string& a) { return a.size() > 1 && a[0] == '-'; });
  bool empty = std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return a.empty(); });
  if (arguments.empty() || arguments.size() > 2 || option || empty) {
    err << "kaloscope-preview: expects DISPLAY_FOLDER [OUTPUT_FOLDER] or --site OUTPUT_FOLDER (see kaloscope-preview "
           "--help)\n";
    return 2;
  }
  stdfs::path display = arguments[0];
  // The default lies inside the display folder, but the search does not enter subfolders, so a
  // later run does not meet its own output.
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
  const std::vector<IndexEntry> entries =
      BulletinPages(bulletins, err, exitCode, [&](const std::string& name, const std::string& content) {
        const stdfs::path page = output / name;
        // `reason` is shared with the outer function; it is set anew on each failure and printed
        // at once.
        if (WriteFile(page, content, reason)) return true;
        err << "kaloscope-preview: cannot write " << page.string() << ": " << reason << "\n";
        return false;
      });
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
