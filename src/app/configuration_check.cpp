/*
 * Checks a board's set-up without running it, and turns what it sees into findings, a summary line
 * and an exit code. A single pass looks first for an earlier run's journal, then at the
 * configuration, the board folder, the callers log and the bulletins' folder, and appends a
 * finding for each trouble it meets. The settings read early on decide which paths the later steps
 * look at, so a configuration that is missing or cannot be read ends the pass at once. An error
 * stands for something that stops a run, a warning for something a run gets past. The totals and
 * the exit code are worked out from the list of findings on request, not stored.
 */
#include "app/configuration_check.h"

#include <optional>

#include "files/board_files.h"
#include "files/configuration_file.h"
#include "files/run_transaction.h"
#include "model/settings.h"
#include "model/tables.h"
#include "text/basic_text.h"

namespace kalo {

namespace {

// A run's journal that is still there, as the next run will take it: an
// earlier run it finishes or undoes before its own work, or one it refuses
// (the run then stops). Without settings (no configuration to read) only
// the file's presence is told.
std::optional<CheckFinding> JournalWaiting(FileSystem& fs, const Settings* settings) {
  if (!fs.Exists(RunTransaction::kJournal)) return std::nullopt;
  const std::string where = fs.HostPath(RunTransaction::kJournal);
  if (!settings) {
    return CheckFinding{false, where, "an earlier run stopped and left its journal: the next run finishes or undoes "
                                      "that run's work before its own; leave the file where it is"};
  }
  // The journal is judged against the board's own files, and the settings name those, which is why
  // this step needs a configuration that could be read.
  const RunTransaction::Waiting waiting = RunTransaction::Inspect(fs, BoardFiles(*settings));
  switch (waiting.state) {
    case RunTransaction::Waiting::State::None:
      return std::nullopt;
    case RunTransaction::Waiting::State::Uncommitted:
      return CheckFinding{false, where, "an earlier run stopped before saving its results and left its journal: "
                                        "the next run undoes that run's work before its own; leave the file where "
                                        "it is"};
    case RunTransaction::Waiting::State::Committed:
      return CheckFinding{false, where, "an earlier run stopped after saving its results and left its journal: "
                                        "the next run finishes that run's work before its own; leave the file "
                                        "where it is"};
    case RunTransaction::Waiting::State::Refused:
      // Leaves the switch for the error below. This is the one state in which a run cannot go on,
      // so it is the one finding here that is not a warning.
      break;
  }
  // The reason is set into the middle of the sentence, so it has to read on from "the journal of
  // an earlier run".
  return CheckFinding{true, where, "the journal of an earlier run " + waiting.reason +
                                   ", so a run stops; restore it from a copy, or delete it to start the next run "
                                   "from the board's files as they are (that run removes the earlier run's "
                                   "temporary files)"};
}

// Lives for one call of Go. It keeps references to the file system and the report, so both must
// outlast it.
class Checker {
 public:
  Checker(FileSystem& fs, CheckReport& report) : fs_(fs), report_(report), cfg_(fs.HostPath(kConfigurationFile)) {}

  void Go();

 private:
  void Add(bool error, const std::string& where, const std::string& text) {
    report_.findings.push_back({error, where, text});
  }
  // KALOSCOP.CFG at the line that last set `key` (the file alone when no
  // line did).
  std::string At(const std::string& key) const {
    // With CALLERS_LOG last set on the second line, the result is the host's name of KALOSCOP.CFG
    // followed by ":2".
    auto it = notes_.keyLines.find(key);
    return it == notes_.keyLines.end() ? cfg_ : cfg_ + ":" + std::to_string(it->second);
  }
  void CallersLog();
  void BulletinFolder();

  FileSystem& fs_;
  CheckReport& report_;
  const std::string cfg_;
  ConfigurationNotes notes_;
  Settings settings_;
};

// The two early returns leave the report's callersLog and bulletinFolder empty. Each adds an error
// first, and CheckSummary names those paths only when there are no errors.
void Checker::Go() {
  if (!fs_.Exists(kConfigurationFile)) {
    if (auto journal = JournalWaiting(fs_, nullptr)) report_.findings.push_back(*journal);
    Add(true, cfg_, "the configuration file is missing: run kaloscope in the board's folder, the one that holds it");
    return;
  }
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  try {
    // The two tables are there because the reader fills them; nothing here looks at them
    // afterwards. What the reader notices lands in notes_, along with the line of each key that At
    // looks up.
    settings_ = InspectConfiguration(fs_, doors, bulletins, notes_);
  } catch (const RunError& e) {
    // The settings were never assigned when the reader throws, so the journal can only be reported
    // as present, not judged.
    if (auto journal = JournalWaiting(fs_, nullptr)) report_.findings.push_back(*journal);
    Add(true, cfg_, e.Reason());
    return;
  }
  if (auto journal = JournalWaiting(fs_, &settings_)) report_.findings.push_back(*journal);
  for (const ConfigurationFinding& f : notes_.findings) {
    // A line of 0 means that the finding belongs to no single line, so the file is named alone.
    Add(f.error, f.line > 0 ? cfg_ + ":" + std::to_string(f.line) : cfg_, f.text);
  }
  // The question is asked with the name of a file in the folder, not with the folder's own name.
  if (!fs_.FolderWritable(kConfigurationFile)) {
    Add(true, fs_.HostPath(""),
        "no file can be made in the board folder, where a run keeps its files; let the user who runs Kaloscope "
        "write there");
  }
  CallersLog();
  BulletinFolder();
}

// The tests run from the coarsest to the finest, and the first that applies is the only one
// reported. The order matters: a missing log is a mere warning because a run creates it, but that
// holds only once its folder is known to exist.
void Checker::CallersLog() {
  const std::string& log = settings_.callersLog;
  const std::string at = At("CALLERS_LOG");
  if (log.empty()) {
    Add(true, at, "CALLERS_LOG is not set, so a run stops; add the line CALLERS_LOG = the board's callers log");
    return;
  }
  const std::string host = fs_.HostPath(log);
  report_.callersLog = host;
  try {
    if (fs_.IsFolder(log)) {
      Add(true, at, "CALLERS_LOG names " + host + ", a folder; name the callers log itself");
    } else if (!fs_.FolderExists(log)) {
      Add(true, at,
          "CALLERS_LOG names " + host + ", whose folder does not exist, so a run stops; correct CALLERS_LOG");
    } else if (!fs_.Exists(log)) {
      Add(false, at,
          "CALLERS_LOG names " + host +
              ", which does not exist: a run creates it empty and counts no calls; correct CALLERS_LOG, unless the "
              "board has yet to make its log");
    } else if (fs_.FileSize(log).value_or(0) == 0) {
      // A size that cannot be told counts as 0 here and gives the same warning as an empty log.
      Add(false, at,
          "CALLERS_LOG names " + host + ", which is empty: a run counts no calls; check that the board writes it");
    } else {
      // The opened file is dropped at once; only the RunError of a failed opening is of interest,
      // and the handler below turns it into a finding.
      fs_.OpenRead(log);  // stops here when it cannot be read
    }
  } catch (const RunError& e) {
    Add(true, at, fs_.HostPath(e.Path()) + ": " + e.Reason() + "; check CALLERS_LOG");
  }
}

void Checker::BulletinFolder() {
  const std::string& folder = settings_.displayDir;  // "" or ending in "\"
  const std::string at = At("DISPLAY_DIR");
  // A name in the folder, which is never made.
  const std::string inside = folder + "KALOSCOP.$$$";
  const std::string host = fs_.HostPath(folder);
  report_.bulletinFolder = host;
  try {
    if (!fs_.FolderExists(inside)) {
      // Takes off the closing backslash, so "DISPLAY\" is looked up as the file "DISPLAY". For an
      // empty folder name the length wraps round to the largest size_t, and substr then gives an
      // empty string.
      const bool aFile = fs_.Exists(folder.substr(0, folder.size() - 1));
      Add(true, at,
          "DISPLAY_DIR names " + host + (aFile ? ", a file, not a folder" : ", which does not exist") +
              ", so a run stops at its first bulletin; create the folder or correct DISPLAY_DIR");
    } else if (!fs_.FolderWritable(inside)) {
      Add(true, at,
          "no file can be made in " + host +
              " (DISPLAY_DIR), so a run stops at its first bulletin; let the user who runs Kaloscope write there");
    }
  } catch (const RunError& e) {
    Add(true, at, fs_.HostPath(e.Path()) + ": " + e.Reason() + "; check DISPLAY_DIR");
  }
}

}  // namespace

int CheckReport::Errors() const {
  int n = 0;
  for (const CheckFinding& f : findings) n += f.error ? 1 : 0;
  return n;
}

int CheckReport::Warnings() const { return static_cast<int>(findings.size()) - Errors(); }

// Errors outweigh warnings: one error and three warnings give 1, three warnings alone give 2, no
// findings give 0.
int CheckReport::ExitCode() const { return Errors() > 0 ? 1 : Warnings() > 0 ? 2 : 0; }

CheckReport CheckConfiguration(FileSystem& fs) {
  CheckReport report;
  Checker(fs, report).Go();
  return report;
}

std::string FindingLine(const CheckFinding& finding) {
  return finding.where + (finding.error ? ": error: " : ": warning: ") + finding.text;
}

// With errors the paths are left out, since the check may have ended before it learned them.
// Without errors both have been filled in, because Go then went through to its end.
std::string CheckSummary(const CheckReport& report) {
  const std::string head = "kaloscope --check: ";
  const int errors = report.Errors(), warnings = report.Warnings();
  if (errors > 0) {
    return head + CountText(errors, "error", "errors") + (warnings > 0 ? ", " + CountText(warnings, "warning", "warnings") : "") +
           ": a run would stop";
  }
  const std::string would =
      "a run reads " + report.callersLog + " and writes the bulletins to " + report.bulletinFolder;
  if (warnings > 0) return head + CountText(warnings, "warning", "warnings") + ": " + would + "; see whether that is what you mean";
  return head + "all is well: " + would;
}

}  // namespace kalo
