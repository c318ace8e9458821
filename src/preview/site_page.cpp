/*
 * Builds the statistics page as one HTML string. SitePage writes the head, the heading and the
 * sections in reading order, and each section's helper returns finished markup that is simply
 * appended. The three chart helpers turn counts into ChartBar lists and leave the drawing to
 * BarChart, which knows nothing of months or hours. Board texts in code page 437 go through Esc,
 * while BarChart escapes its own title, labels and tips, so its callers hand it plain text.
 * Nothing is sorted in the figures passed in: where an order is needed, a copy is sorted.
 */
#include "preview/site_page.h"

#include <algorithm>
#include <cstdio>

#include "text/basic_text.h"
#include "text/calendar.h"
#include "text/cp437.h"

namespace kalo::preview {

namespace {

// The months of the chart of calls per month: the latest finished ones,
// and this month so far.
constexpr size_t kChartMonths = 12;

// The class names here are tied to the markup below: "figures" to Figures, "bar", "marked" and
// "value" to BarChart, "n" and "name" to the tables. Renaming one here without the other silently
// loses its look, and an SVG bar without a fill rule is drawn black.
const char* const kStyle =
    "html { background: #10101a; }\n"
    "body { margin: 0 auto; padding: 0 12px 24px; max-width: 44rem; color: #dddddd;\n"
    "       font-family: \"DejaVu Sans\", \"Liberation Sans\", Arial, sans-serif; font-size: 16px;\n"
    "       line-height: 1.4; }\n"
    "h1 { color: #55ffff; font-size: 1.5rem; margin: 16px 0 4px; overflow-wrap: anywhere; }\n"
    "h2 { color: #ffff55; font-size: 1.1rem; margin: 24px 0 8px; border-bottom: 1px solid #333355; }\n"
    "a { color: #55ffff; }\n"
    ".note { color: #999999; margin: 0; }\n"
    ".figures { display: grid; grid-template-columns: repeat(auto-fill, minmax(9.5rem, 1fr));\n"
    "           gap: 8px; margin: 0; }\n"
    ".figures div { background: #1c1c30; border-radius: 4px; padding: 6px 10px; }\n"
    ".figures dt { color: #aaaaaa; font-size: 0.85rem; }\n"
    ".figures dd { margin: 0; font-size: 1.25rem; color: #ffffff; }\n"
    "svg { display: block; width: 100%; height: auto; }\n"
    "svg text { fill: #aaaaaa; font-family: inherit; font-size: 10px; }\n"
    "svg .value { fill: #ffffff; }\n"
    "svg .bar { fill: #5555ff; }\n"
    "svg .marked { fill: #ffff55; }\n"
    "table { border-collapse: collapse; width: 100%; }\n"
    "th, td { text-align: left; padding: 3px 6px; border-bottom: 1px solid #26263d; }\n"
    "th { color: #aaaaaa; font-weight: normal; font-size: 0.85rem; }\n"
    "td.n, th.n { text-align: right; white-space: nowrap; }\n"
    "td.name { overflow-wrap: anywhere; }\n"
    "ul { padding-left: 20px; }\n"
    "footer { margin-top: 24px; color: #999999; font-size: 0.85rem; }\n";

// Converts to UTF-8 first and escapes after, since the page declares UTF-8. Its result is ready
// for the page: escaping it once more would show entities such as &amp; as text.
std::string Esc(const std::string& cp437) { return HtmlEscape(Cp437ToUtf8(cp437)); }

// Cut to three characters because the label has to fit its slot under a bar: with thirteen bars a
// slot is about 27 units wide. The tip carries the full name.
std::string Short(int month) { return TrimBlanks(Left(MonthName(month), 3)); }

std::string MonthYear(int month, int year) { return TrimBlanks(MonthName(month)) + " " + std::to_string(year); }

// "1,234,567"
std::string Grouped(int64_t n) {
  // The sign is taken off first, so that it neither counts as a digit nor gets a comma after it:
  // -123 stays "-123".
  std::string digits = std::to_string(n < 0 ? -n : n);
  // Works from the right, so an inserted comma never shifts a place still to come. For 1234567 the
  // commas go in at 4, giving "1234,567", and then at 1, giving "1,234,567". Stopping before 0
  // keeps "123" without a leading comma.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return (n < 0 ? "-" : "") + digits;
}

// Turns one of the labels of kWeekdays into the full English name by its place in that table, so
// both tables must run in the same order, Sunday first. A label found in neither place comes back
// unchanged.
std::string WeekdayName(const std::string& label) {
  static const char* const names[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int d = 0; d < 7; ++d) {
    if (label == kWeekdays[d]) return names[d];
  }
  return label;
}

std::string Hours(const std::string& hours) {
  // Splitting whole tenths with / and % keeps floating point out of it: 12345 tenths become
  // "1,234" and "5", shown as 1,234.5.
  const int64_t tenths = HoursTenths(hours);
  return Grouped(tenths / 10) + "." + std::to_string(tenths % 10);
}

// Both texts are put in as they stand, so the caller passes text that is already fit for HTML.
std::string Figure(const std::string& name, const std::string& value) {
  return "<div><dt>" + name + "</dt><dd>" + value + "</dd></div>\n";
}

std::string Figures(const BoardFigures& b) {
  const MonthFigures& m = b.month;
  const EventCounts& ec = b.state.EventCounters;
  const int64_t ansi = static_cast<int64_t>(ec[Event::AnsiCalls]);
  std::string ansiShare = Grouped(ansi);
  // The share is a whole percentage rounded down: 2 ANSI calls of 3 show as "2 (66%)". In a month
  // without calls it is left out, which also avoids dividing by zero.
  if (m.calls > 0) ansiShare += " (" + std::to_string(ansi * 100 / m.calls) + "%)";
  std::string out = "<dl class=\"figures\">\n";
  out += Figure("Calls", Grouped(m.calls));
  out += Figure("Callers", Grouped(m.callers));
  out += Figure("New users", Grouped(m.newUsers));
  out += Figure("Hours on line", Hours(m.hours));
  out += Figure("ANSI callers", ansiShare);
  out += Figure("Messages", Grouped(m.messages));
  out += Figure("Downloads", Grouped(m.downloads));
  out += Figure("Uploads", Grouped(m.uploads));
  out += Figure("Doors entered", Grouped(m.doors));
  out += Figure("Bulletins read", Grouped(m.mainBulletinsRead + m.doorBulletinsRead));
  // A negative hour means there is no busiest one and shows as "-". Hour 0 is midnight, a real
  // value, shown as "00:00".
  out += Figure("Busiest hour", m.busiestHour < 0 ? "-" : (m.busiestHour < 10 ? "0" : "") +
                                                               std::to_string(m.busiestHour) + ":00");
  out += Figure("Busiest day", m.busiestWeekday.empty() ? "-" : WeekdayName(m.busiestWeekday));
  return out + "</dl>\n";
}

std::string MonthsChart(const BoardFigures& b) {
  // A copy, since sorting and cutting it must not touch the caller's history, which also goes to
  // other output in its own order.
  std::vector<MonthFigures> months = b.history;
  std::stable_sort(months.begin(), months.end(), [](const MonthFigures& x, const MonthFigures& y) {
    return x.year != y.year ? x.year < y.year : x.month < y.month;
  });
  // Drops the oldest months from the front: of 15, the first 3 go. The size test is needed because
  // with fewer than kChartMonths, end() - kChartMonths would point before the beginning.
  if (months.size() > kChartMonths) months.erase(months.begin(), months.end() - kChartMonths);
  std::vector<ChartBar> bars;
  for (const MonthFigures& f : months) {
    bars.push_back({Short(f.month), MonthYear(f.month, f.year) + ": " + Grouped(f.calls) + " calls", f.calls, false});
  }
  // The current month comes after the cut, so it takes no place from the finished ones: the chart
  // has at most 13 bars, the last one marked.
  const MonthFigures& now = b.month;
  bars.push_back({Short(now.month), MonthYear(now.month, now.year) + " so far: " + Grouped(now.calls) + " calls",
                  now.calls, true});
  std::string out = BarChart("Calls per month", bars, true);
  if (months.empty()) out += "<p class=\"note\">No month has been finished yet.</p>\n";
  if (!months.empty()) {
    out += "<p class=\"note\">" + MonthYear(months.front().month, months.front().year) + " to " +
           MonthYear(now.month, now.year) + "; this month so far in yellow.</p>\n";
  }
  return out;
}

std::string HoursChart(const BoardFigures& b) {
  std::vector<ChartBar> bars;
  for (int h = 0; h < 24; ++h) {
    const auto calls = static_cast<int64_t>(b.state.HourlyCalls[h]);
    std::string hh = (h < 10 ? "0" : "") + std::to_string(h);
    // Only each third hour gets a label (00, 03, up to 21), because 24 bars leave slots of less
    // than 15 units. The hours between are named in their tips, and the values are left off the
    // bars for the same lack of room.
    bars.push_back({h % 3 == 0 ? hh : "", hh + ":00: " + Grouped(calls) + " calls", calls, false});
  }
  return BarChart("Calls by hour of the day", bars, false);
}

std::string WeekdayChart(const BoardFigures& b) {
  std::vector<ChartBar> bars;
  for (int d = 0; d < 7; ++d) {
    // The index d serves both kWeekdays and callsByWeekday, so the two must keep the same order of
    // days.
    const std::string name = WeekdayName(kWeekdays[d]);
    bars.push_back({name.substr(0, 3), name + ": " + Grouped(b.callsByWeekday[d]) + " calls", b.callsByWeekday[d],
                    false});
  }
  return BarChart("Calls by day of the week", bars, true);
}

std::string TopCallers(const BoardFigures& b) {
  if (b.topCallers.empty()) return "<p class=\"note\">No calls yet this month.</p>\n";
  std::string out = "<table>\n<tr><th class=\"n\">#</th><th>Caller</th><th class=\"n\">Calls</th>"
                    "<th class=\"n\">Hours</th></tr>\n";
  // The rank is simply the place in the list, which is taken as already sorted. Callers with equal
  // calls still get different ranks.
  int rank = 0;
  for (const TopCaller& c : b.topCallers) {
    out += "<tr><td class=\"n\">" + std::to_string(++rank) + "</td><td class=\"name\">" + Esc(c.name) +
           "</td><td class=\"n\">" + Grouped(c.calls) + "</td><td class=\"n\">" + Hours(c.hours) + "</td></tr>\n";
  }
  return out + "</table>\n";
}

std::string TopDownloads(const BoardFigures& b) {
  if (b.topDownloads.empty()) return "<p class=\"note\">No downloads yet this month.</p>\n";
  std::string out = "<table>\n<tr><th class=\"n\">#</th><th>File</th><th class=\"n\">Downloads</th></tr>\n";
  int rank = 0;
  for (const TopDownload& d : b.topDownloads) {
    out += "<tr><td class=\"n\">" + std::to_string(++rank) + "</td><td class=\"name\">" + Esc(d.file) +
           "</td><td class=\"n\">" + Grouped(d.downloads) + "</td></tr>\n";
  }
  return out + "</table>\n";
}

std::string Bulletins(const std::vector<IndexEntry>& bulletins) {
  if (bulletins.empty()) return "<p class=\"note\">No bulletins.</p>\n";
  std::string out = "<ul>\n";
  for (const IndexEntry& e : bulletins) {
    // Two encodings for two readers: UrlEncode makes the file name fit for a link, and HtmlEscape
    // then makes that link fit for the quoted attribute. The title needs only the second.
    out += "<li><a href=\"" + HtmlEscape(UrlEncode(e.pageName)) + "\">" + HtmlEscape(e.title) + "</a></li>\n";
  }
  return out + "</ul>\n";
}

}  // namespace

std::string BarChart(const std::string& title, const std::vector<ChartBar>& bars, bool valuesOnTop) {
  // In the units of the picture, which is drawn as wide as the page: 360
  // across, as a phone shows it without scaling the text.
  constexpr double kWidth = 360, kTop = 16, kBottom = 132, kLabel = 146, kHeight = 152;
  // Starting at 0 means a chart of nothing but zeros keeps 0 as its largest value, which the
  // height below checks before dividing.
  int64_t largest = 0;
  for (const ChartBar& b : bars) largest = std::max(largest, b.value);
  // The 8 units are a margin of 4 at each side, matching the ends of the base line. Seven bars get
  // slots of about 50.3 units.
  const double slot = bars.empty() ? kWidth : (kWidth - 8) / static_cast<double>(bars.size());
  // One decimal at most: 12.5, 40.
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    std::string n = text;
    // Cuts a trailing ".0", so "40.0" becomes "40" while "12.5" stays.
    if (n.size() > 2 && n.compare(n.size() - 2, 2, ".0") == 0) n.resize(n.size() - 2);
    return n;
  };
  std::string out = "<svg viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) +
                    "\" role=\"img\" aria-label=\"" + HtmlEscape(title) + "\">\n<title>" + HtmlEscape(title) +
                    "</title>\n<line x1=\"4\" y1=\"" + number(kBottom + 0.5) + "\" x2=\"" + number(kWidth - 4) +
                    "\" y2=\"" + number(kBottom + 0.5) + "\" stroke=\"#444466\"/>\n";
  for (size_t i = 0; i < bars.size(); ++i) {
    const ChartBar& b = bars[i];
    // The largest bar fills the 116 units between kTop and kBottom, the others in proportion: 50
    // with a largest of 200 gives 29. As y grows downwards in SVG, that bar starts at 132 - 29 =
    // 103.
    const double height = largest > 0 ? (kBottom - kTop) * static_cast<double>(b.value) / static_cast<double>(largest) : 0;
    const double x = 4 + slot * static_cast<double>(i);
    const double middle = x + slot / 2;
    // The bar takes the middle 70% of its slot, with 15% free at each side, so neighbours stay 30%
    // of a slot apart.
    out += "<rect class=\"" + std::string(b.marked ? "marked" : "bar") + "\" x=\"" + number(x + slot * 0.15) +
           "\" y=\"" + number(kBottom - height) + "\" width=\"" + number(slot * 0.7) + "\" height=\"" +
           number(height) + "\"><title>" + HtmlEscape(b.tip) + "</title></rect>\n";
    if (valuesOnTop) {
      // The text stands 3 units above its bar. Over the largest bar that is y = 13, which is why
      // kTop leaves 16 units free.
      out += "<text class=\"value\" x=\"" + number(middle) + "\" y=\"" + number(kBottom - height - 3) +
             "\" text-anchor=\"middle\">" + std::to_string(b.value) + "</text>\n";
    }
    if (!b.label.empty()) {
      out += "<text x=\"" + number(middle) + "\" y=\"" + number(kLabel) + "\" text-anchor=\"middle\">" +
             HtmlEscape(b.label) + "</text>\n";
    }
  }
  return out + "</svg>\n";
}

std::string SitePage(const BoardFigures& b, const std::vector<IndexEntry>& bulletins) {
  // Escaped once here, as the name goes into both the title and the heading below.
  const std::string board = b.board.empty() ? "The board" : Esc(b.board);
  const MonthFigures& m = b.month;
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" + board + " - statistics</title>\n"
      "<style>\n" + std::string(kStyle) + "</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>" + board + "</h1>\n";
  out += "<p class=\"note\">" + MonthYear(m.month, m.year) + " so far";
  // Only firstCall is tested, so lastCall has to be filled whenever firstCall is.
  if (!b.firstCall.empty()) out += ", calls of " + b.firstCall + " to " + b.lastCall;
  out += "; the page of " + b.today + ".</p>\n";
  out += "<h2>This month so far</h2>\n" + Figures(b);
  out += "<h2>Calls per month</h2>\n" + MonthsChart(b);
  out += "<h2>Calls by hour of the day</h2>\n" + HoursChart(b);
  out += "<h2>Calls by day of the week</h2>\n" + WeekdayChart(b);
  out += "<h2>Top callers</h2>\n" + TopCallers(b);
  out += "<h2>Top downloads</h2>\n" + TopDownloads(b);
  out += "<h2>Bulletins</h2>\n" + Bulletins(bulletins);
  // A relative link: stats.json has to lie in the same folder as this page.
  out += "<footer>The same figures for scripts: <a href=\"stats.json\">stats.json</a>. "
         "Made by Kaloscope.</footer>\n"
         "</body>\n"
         "</html>\n";
  return out;
}

}  // namespace kalo::preview
