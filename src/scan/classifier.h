// The event lines of a call: each is recognised by a text it holds, then
// by its first 8, then its first 12 characters, and raises the month's
// counters, the caller's totals, the door, bulletin and download tables
// and the operator lists.
#pragma once

#include <string>
#include <string_view>

#include "files/operator_lists.h"
#include "model/download_table.h"
#include "model/month_state.h"
#include "model/tables.h"
#include "model/user_record.h"
#include "scan/line_colors.h"

namespace kalo {

// What an event line may change.
struct EventTargets {
  EventCounts& counters;
  UserRecord& caller;  // the current caller's totals
  DoorTable& doors;
  BulletinTable& bulletins;
  DownloadTable& downloads;
  OperatorLists& lists;
};

// Whose call a line is of: the caller's name with the blank that followed
// it in the logon line (" " after the name line; a "No activ" line makes a
// name shorter than 2 characters "UNKNOWN "), and the call's date MM-DD-YY.
struct CallOfLine {
  std::string& callerName;
  std::string_view date;
};

struct ClassifiedLine {
  LineColor color = LineColor::None;  // None: nothing recognised it
  // An upload: the line after it is its description, which is shown in
  // its place and looked at by ClassifyDescription.
  bool describedByNextLine = false;
};

// Counts the event line and gives its colour.
ClassifiedLine ClassifyEvent(std::string_view line, CallOfLine call, EventTargets& targets);

// An upload's description (or the upload line itself, at the end of the
// log): looked at by its first 12 characters only. `color` is the
// upload's, kept when nothing matches.
LineColor ClassifyDescription(std::string_view line, LineColor color, CallOfLine call, EventTargets& targets);

// An upload line is shown at once in this colour, before its description
// is read.
constexpr LineColor kUploadLineColor = LineColor::Yellow;

}  // namespace kalo
