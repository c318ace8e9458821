/*
 * Writes the board's figures as JSON text by hand, without a library. Small functions turn single
 * values into JSON, Object and Array join such ready values with commas and indentation, and
 * StatsJson assembles them from the inside out, since a nested object must be finished text before
 * its parent can take it. AddMonth gives the current month and the months of the history the same
 * members; the current month then gets further ones of its own.
 */
#include "preview/stats_json.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace kalo::preview {

namespace {

// The month's counters by name, in the order of their slots.
const std::pair<Event, const char*> kCounters[] = {
    {Event::Calls, "calls"},
    {Event::AnsiCalls, "ansi_calls"},
    {Event::NewUsers, "new_users"},
    {Event::PrivateMessages, "private_messages"},
    {Event::PublicMessages, "public_messages"},
    {Event::CommentsToSysop, "comments_to_sysop"},
    {Event::MessagesDeleted, "messages_deleted"},
    {Event::ChatRequests, "chat_requests"},
    {Event::BbsNumbersAdded, "bbs_numbers_added"},
    {Event::MainBulletinsRead, "main_bulletins_read"},
    {Event::DoorBulletinsRead, "door_bulletins_read"},
    {Event::DoorsEntered, "doors_entered"},
    {Event::DroppedCarriers, "dropped_carriers"},
    {Event::FilesDownloaded, "files_downloaded"},
    {Event::FilesUploaded, "files_uploaded"},
    {Event::SysopUploads, "sysop_uploads"},
    {Event::ExternalTransfers, "external_transfers"},
    {Event::BatchTransfers, "batch_transfers"},
    {Event::IdleLogoffs, "idle_logoffs"},
    {Event::PasswordFailures, "password_failures"},
    {Event::PasswordChanges, "password_changes"},
    {Event::PhoneChanges, "phone_changes"},
    {Event::SpecialMessages, "special_messages"},
    {Event::ExtensionsUsed, "extensions_used"},
    {Event::NetMail, "net_mail"},
};

// Indexed like speedCalls, and the ends of member names such as "calls_2400". If
// kShownSpeedClasses grows, a name must be added here: entries left out would be null pointers,
// which AddMonth appends to a string.
const char* const kSpeeds[kShownSpeedClasses] = {"local", "300",   "1200",  "2400",  "4800",
                                                 "9600",  "12000", "14400", "16800", "19200_up"};

// A JSON string of a code page 437 text.
std::string String(const std::string& cp437) {
  std::string out = "\"";
  for (char c : Cp437ToUtf8(cp437)) {
    // Bytes of UTF-8 above 0x7F are negative where char is signed. Without the cast they would
    // pass the test for control characters below and be escaped one by one.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// For names that may be missing, so that a script can tell "nobody" from a text. The board's name
// goes through String instead and is "" when empty.
std::string OrNull(const std::string& cp437) { return cp437.empty() ? "null" : String(cp437); }

// Hours as a JSON number: 123.4, 0.5.
std::string Hours(const std::string& hours) {
  // No grouping of thousands here, unlike on the page: a comma would end the number in JSON.
  const int64_t tenths = HoursTenths(hours);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Call it with an int64_t or a float. A plain int converts equally well to either overload, so the
// call would be ambiguous and not compile.
std::string Count(int64_t n) { return std::to_string(n); }
// Rounds to the nearest whole number: 2.6 gives 3, 2.4 gives 2. Zero, negative values and NaN fail
// the test and give 0.
std::string Count(float n) { return std::to_string(static_cast<int64_t>(n > 0 ? n + 0.5f : 0)); }

// Members of an object, each on a line of its own at `indent`.
class Object {
 public:
  explicit Object(std::string indent) : indent_(std::move(indent)) {}
  // The value must be finished JSON, quotes included, and the name is not escaped. Members keep
  // the order in which they are added, and a name added twice appears twice.
  Object& Add(const std::string& name, const std::string& value) {
    members_.push_back(indent_ + "  \"" + name + "\": " + value);
    return *this;
  }
  std::string Text() const {
    std::string out = "{\n";
    // The comma goes after each member but the last, as JSON forbids a trailing one.
    for (size_t i = 0; i < members_.size(); ++i) out += members_[i] + (i + 1 < members_.size() ? ",\n" : "\n");
    // The opening brace has no indent because it follows a member's name or an indent written by
    // Array. The closing one stands at indent_, so a nested Object needs its parent's indent plus
    // two blanks.
    return out + indent_ + "}";
  }

 private:
  std::string indent_;
  std::vector<std::string> members_;
};

std::string Array(const std::vector<std::string>& items, const std::string& indent) {
  if (items.empty()) return "[]";
  std::string out = "[\n";
  // Only an item's first line is indented here. An item of several lines must have been built with
  // an indent two blanks deeper than this array's.
  for (size_t i = 0; i < items.size(); ++i) out += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  return out + indent + "]";
}

std::string InlineArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "]";
}

// A month with the members named as the columns of KALOHIST.CSV.
void AddMonth(Object& o, const MonthFigures& f) {
  // The month is padded to two digits, 3 becoming "03", so that these texts sort in order of time.
  o.Add("month", "\"" + std::to_string(f.year) + "-" + (f.month < 10 ? "0" : "") + std::to_string(f.month) + "\"")
      .Add("calls", Count(f.calls))
      .Add("callers", Count(f.callers))
      .Add("new_users", Count(f.newUsers))
      .Add("hours", Hours(f.hours))
      .Add("downloads", Count(f.downloads))
      .Add("uploads", Count(f.uploads))
      .Add("messages", Count(f.messages))
      .Add("doors", Count(f.doors))
      .Add("main_bulletins_read", Count(f.mainBulletinsRead))
      .Add("door_bulletins_read", Count(f.doorBulletinsRead))
      .Add("busiest_hour", f.busiestHour < 0 ? "null" : std::to_string(f.busiestHour))
      .Add("busiest_weekday", OrNull(f.busiestWeekday));
  // One member for each speed class, those with no calls included, so every month has the same
  // members.
  for (int k = 0; k < kShownSpeedClasses; ++k) o.Add(std::string("calls_") + kSpeeds[k], Count(f.speedCalls[k]));
  o.Add("top_caller", OrNull(f.topCaller))
      .Add("top_caller_calls", Count(f.topCallerCalls))
      .Add("top_hours_caller", OrNull(f.topHoursCaller))
      .Add("top_hours_caller_hours", Hours(f.topHoursCallerHours));
}

}  // namespace

std::string StatsJson(const BoardFigures& b) {
  const MonthlyState& st = b.state;
  Object month("  ");
  AddMonth(month, b.month);
  month.Add("first_call", b.firstCall.empty() ? "null" : "\"" + b.firstCall + "\"")
      .Add("last_call", b.lastCall.empty() ? "null" : "\"" + b.lastCall + "\"");

  Object counters("    ");
  // The order of kCounters decides the order in the file; the count itself is looked up by the
  // event.
  for (const auto& [event, name] : kCounters) counters.Add(name, Count(st.EventCounters[event]));
  month.Add("counters", counters.Text());

  std::vector<std::string> hours;
  for (float calls : st.HourlyCalls) hours.push_back(Count(calls));
  month.Add("calls_by_hour", InlineArray(hours));
  Object weekdays("    ");
  for (int d = 0; d < 7; ++d) weekdays.Add(kWeekdays[d], Count(b.callsByWeekday[d]));
  month.Add("calls_by_weekday", weekdays.Text());

  std::vector<std::string> callers;
  for (const TopCaller& c : b.topCallers) {
    callers.push_back("{\"name\": " + String(c.name) + ", \"calls\": " + Count(c.calls) + ", \"hours\": " +
                      Hours(c.hours) + "}");
  }
  month.Add("top_callers", Array(callers, "    "));
  std::vector<std::string> files;
  for (const TopDownload& d : b.topDownloads) {
    files.push_back("{\"file\": " + String(d.file) + ", \"downloads\": " + Count(d.downloads) + "}");
  }
  month.Add("top_downloads", Array(files, "    "));

  std::vector<std::string> history;
  // The history is written whole and in the order given, neither sorted nor cut to a number of
  // months as the page's chart is.
  for (const MonthFigures& f : b.history) {
    Object o("    ");
    AddMonth(o, f);
    history.push_back(o.Text());
  }

  // The outermost object has an empty indent, which is why "this_month" was built with two blanks
  // and the objects inside it with four.
  Object top("");
  top.Add("schema", "\"kaloscope-stats\"")
      .Add("version", std::to_string(kStatsVersion))
      .Add("board", String(b.board))
      .Add("date", "\"" + b.today + "\"")
      .Add("this_month", month.Text())
      .Add("history", Array(history, "  "));
  return top.Text() + "\n";
}

}  // namespace kalo::preview
