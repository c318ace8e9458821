// kaloscope --check: reads KALOSCOP.CFG and looks at everything a run will
// use (the callers log, the bulletins' folder, the board folder, what an
// earlier run left), and says what would go wrong. It changes nothing: no
// lock, no journal, no callers log created.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

struct CheckFinding {
  bool error = false;  // a run would stop; else a warning
  std::string where;   // the file as the host names it, ":line" after it where there is one
  std::string text;    // what is the matter, and what to do
};

struct CheckReport {
  std::vector<CheckFinding> findings;
  std::string callersLog;     // the callers log a run reads, as the host names it
  std::string bulletinFolder; // the folder a run writes the bulletins to
  int Errors() const;
  int Warnings() const;
  // 0 when a run would go well, 1 when it would stop, 2 for warnings only.
  int ExitCode() const;
};

CheckReport CheckConfiguration(FileSystem& fs);

// "WHERE: error: TEXT" or "WHERE: warning: TEXT".
std::string FindingLine(const CheckFinding& finding);
// The last line: how many findings, and what a run would do.
std::string CheckSummary(const CheckReport& report);

}  // namespace kalo
