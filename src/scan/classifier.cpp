#include "scan/classifier.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/basic_text.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

namespace {

// Where a row looks for its text: anywhere in the line, or as the line's
// first 8 or first 12 characters (case counts). The three are tried in
// this order; the last match gives the colour.
enum class Look { Anywhere, First8, First12 };

// The text of a row that looks anywhere, and the search for it (the search
// is worked out for its text when the program is compiled).
constexpr char kAddedToBbs[] = "added to BBS";
template <const char* kText>
bool Holds(std::string_view line) {
  return Instr(line, kText) > 0;
}

// More than a row's counts: the lists, the tables, net mail.
using Handler = void (*)(std::string_view line, CallOfLine& call, EventTargets& t);

// One kind of event line.
struct EventRule {
  Look look;
  std::string_view text;
  Event counted;                 // kNothing: no counter
  int16_t UserRecord::*raised;   // the caller's count raised, or nullptr
  LineColor color;
  Handler more;                  // nullptr: the row says it all
  bool describedByNextLine = false;
  bool (*holds)(std::string_view line) = nullptr;  // the search of a row that looks anywhere
};

constexpr Event kNothing = static_cast<Event>(0);

void Bump(int16_t& count) { count = AddInt16(count, 1); }

// A message line that went out as net mail counts once more.
void NetMail(std::string_view line, CallOfLine&, EventTargets& t) {
  if (InstrUpper(line, "NET-MAIL") > 0) t.counters[Event::NetMail] += 1;
}

void FellAsleep(std::string_view, CallOfLine& call, EventTargets& t) {
  if (call.callerName.size() < 2) call.callerName = "UNKNOWN ";
  t.lists.FellAsleep(call.callerName, call.date);
}

void NewUser(std::string_view, CallOfLine& call, EventTargets& t) { t.lists.NewUser(call.callerName, call.date); }

// "Uploaded NAME.ZIP ...": the file name runs from column 10 to the first
// blank after it.
void CallerUpload(std::string_view line, CallOfLine& call, EventTargets& t) {
  const int blank = Instr(line, " ", 10);
  t.lists.Upload(blank == 0 ? MidView(line, 10) : MidView(line, 10, blank - 10), call.callerName, call.date);
}

// "UPLOADED NAME.ZIP FOR ...": the name keeps the blank in front of "FOR".
void SysopUpload(std::string_view line, CallOfLine& call, EventTargets& t) {
  const int f = Instr(line, "FOR");
  t.lists.SysopUpload(MidView(line, 10, f - 10), call.callerName, call.date);
}

// The number between column `from` and the "read at" that ends it, as
// the bulletin's slot; nothing is tabled for a number outside the table.
void CountBulletin(std::string_view line, int from, BulletinKind kind, EventTargets& t) {
  const int r = Instr(line, "read at");
  // TextToNumber skips the blanks in front, and blanks after the number
  // end it anyway.
  const long long n = RoundHalfEven(TextToNumber(MidView(line, from, r - from)));
  if (n < 0 || n > kTableCapacity) return;
  BulletinEntry& e = t.bulletins[static_cast<size_t>(n)];
  e.bulletinNumber = static_cast<int16_t>(n);
  Bump(kind == BulletinKind::Door ? e.doorReads : e.mainReads);
}

void MainBulletin(std::string_view line, CallOfLine&, EventTargets& t) {
  CountBulletin(line, 14, BulletinKind::Main, t);
}

void DoorBulletin(std::string_view line, CallOfLine&, EventTargets& t) {
  CountBulletin(line, 19, BulletinKind::Door, t);
}

// "Downloaded C:\FILES\NAME.ZIP ...": the name after the last "\" of the
// path that starts at column 11.
void Download(std::string_view line, CallOfLine&, EventTargets& t) {
  const std::string_view w = TrimLeftView(MidView(line, 11));
  const int b = Instr(w, " ");
  if (b == 0) return;
  const std::string_view path = TrimBlanksView(LeftView(w, b - 1));
  const size_t slash = path.rfind('\\');
  t.downloads.CountDownload(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// "Executed Door NAME at ..." or "... Door NAME: ...": the name between
// " DOOR " and " AT " (or the colon, which the name then keeps), looked
// for with the letters upper-cased and kept so.
void Door(std::string_view line, CallOfLine&, EventTargets& t) {
  // The line is upper-cased once, in room kept from one door line to the
  // next, and searched so (the name is kept upper-cased anyway).
  thread_local std::string upper;
  SetUpperCase(upper, line);
  const int d = Instr(upper, " DOOR ");
  int a = Instr(upper, " AT ");
  const bool endsAtColon = a == 0;
  if (endsAtColon) a = Instr(upper, ":");
  if (d == 0 || a == 0) return;
  std::string name(TrimBlanksView(MidView(upper, d + 6, a - (d + 6))));
  if (endsAtColon) name += ":";

  DoorTable& doors = t.doors;
  for (size_t slot = 1; slot < doors.size() && slot <= static_cast<size_t>(kTableCapacity); ++slot) {
    DoorEntry& e = doors[slot];
    // A slot never written ends the search: the door is new. Names are
    // kept in 8 characters, so a longer name never matches its own slot.
    if (std::memcmp(e.doorName, doors[0].doorName, sizeof e.doorName) == 0) {
      SetTextField(e.doorName, name);
      Bump(e.timesEntered);
      return;
    }
    if (TrimBlanksView(std::string_view(e.doorName, sizeof e.doorName)) == name) {
      Bump(e.timesEntered);
      return;
    }
  }
  // Every slot holds another door: this one is not tabled.
}

using C = LineColor;
using U = UserRecord;

// Every kind of event line, one row each.
const EventRule kRules[] = {
    {Look::Anywhere, kAddedToBbs, Event::BbsNumbersAdded, nullptr, C::Magenta, nullptr, false, Holds<kAddedToBbs>},

    {Look::First8, "No activ", Event::IdleLogoffs, nullptr, C::Cyan, FellAsleep},
    {Look::First8, "NO CARRI", kNothing, nullptr, C::Green, nullptr},
    {Look::First8, "Non-Publ", Event::PrivateMessages, nullptr, C::DarkGrey, NetMail},
    {Look::First8, "Private ", Event::PrivateMessages, nullptr, C::DarkGrey, NetMail},
    {Look::First8, "Public m", Event::PublicMessages, &U::messagesLeft, C::LightGrey, NetMail},
    {Look::First8, "Public M", Event::PublicMessages, &U::messagesLeft, C::LightGrey, NetMail},
    {Look::First8, "Comment ", Event::CommentsToSysop, &U::messagesLeft, C::Magenta, nullptr},
    {Look::First8, "Requeste", Event::ChatRequests, nullptr, C::LightBlue, nullptr},
    {Look::First8, "NEW USER", Event::NewUsers, nullptr, C::Red, NewUser},
    {Look::First8, "EXTENSIO", Event::ExtensionsUsed, &U::extensionsUsed, C::LightCyan, nullptr},
    {Look::First8, "SFEXTEND", Event::ExtensionsUsed, &U::extensionsUsed, C::LightCyan, nullptr},
    {Look::First8, "Uploaded", Event::FilesUploaded, &U::filesUploaded, C::LightMagenta, CallerUpload, true},
    {Look::First8, "Bulletin", Event::MainBulletinsRead, &U::mainBulletinsRead, C::LightCyan, MainBulletin},
    {Look::First8, "Download", Event::FilesDownloaded, &U::filesDownloaded, C::White, Download},
    {Look::First8, "UPLOADED", Event::SysopUploads, &U::filesUploaded, C::BlinkingLightRed, SysopUpload, true},

    {Look::First12, "ANSI Color G", Event::AnsiCalls, nullptr, C::BlinkingLightGreen, nullptr},
    {Look::First12, "Executed Doo", Event::DoorsEntered, &U::doorsEntered, C::Cyan, Door},
    {Look::First12, "SFCALLOG.DAT", kNothing, nullptr, C::LightGrey, nullptr},
    {Look::First12, "Password att", kNothing, nullptr, C::LightGrey, nullptr},
    {Look::First12, "Changed pass", Event::PasswordChanges, nullptr, C::LightRed, nullptr},
    {Look::First12, "Changed phon", Event::PhoneChanges, nullptr, C::LightCyan, nullptr},
    {Look::First12, "Message dele", Event::MessagesDeleted, nullptr, C::Brown, nullptr},
    {Look::First12, "Special mess", Event::SpecialMessages, nullptr, C::LightMagenta, nullptr},
    {Look::First12, "Improper ret", Event::DroppedCarriers, nullptr, C::Cyan, nullptr},
    {Look::First12, "Incorrect pa", Event::PasswordFailures, nullptr, C::LightMagenta, nullptr},
    {Look::First12, "External fil", Event::ExternalTransfers, nullptr, C::LightRed, nullptr},
    {Look::First12, "Batch transf", Event::BatchTransfers, nullptr, C::LightCyan, nullptr},
    {Look::First12, "Door Bulleti", Event::DoorBulletinsRead, &U::doorBulletinsRead, C::LightGreen, DoorBulletin},
};

// The rows of each look, the prefix rows by their text's first character,
// so that a line is compared with the few rows that can match it, and
// compared as one or two whole numbers rather than byte by byte (the
// classification of a month's lines costs a third less so).
class RuleIndex {
 public:
  RuleIndex() {
    for (const EventRule& r : kRules) {
      if (r.look == Look::Anywhere) {
        anywhere_.push_back(&r);
        continue;
      }
      const std::string_view t = r.text;
      (r.look == Look::First8 ? first8_ : first12_)[static_cast<unsigned char>(t[0])].push_back(
          {Head(t.data()), r.look == Look::First12 ? Tail(t.data()) : 0, &r});
    }
  }
  const std::vector<const EventRule*>& Anywhere() const { return anywhere_; }
  // The row whose text the line begins with, or nullptr.
  const EventRule* Prefix(Look look, std::string_view line) const {
    const bool twelve = look == Look::First12;
    if (line.size() < (twelve ? 12u : 8u)) return nullptr;
    const auto& rows = (twelve ? first12_ : first8_)[static_cast<unsigned char>(line[0])];
    if (rows.empty()) return nullptr;
    const uint64_t head = Head(line.data());
    const uint32_t tail = twelve ? Tail(line.data()) : 0;
    for (const Keyed& k : rows) {
      if (k.head == head && k.tail == tail) return k.rule;
    }
    return nullptr;
  }

 private:
  // The first 8 characters, and characters 9 to 12, as numbers.
  static uint64_t Head(const char* text) {
    uint64_t v;
    std::memcpy(&v, text, sizeof v);
    return v;
  }
  static uint32_t Tail(const char* text) {
    uint32_t v;
    std::memcpy(&v, text + 8, sizeof v);
    return v;
  }
  struct Keyed {
    uint64_t head;
    uint32_t tail;
    const EventRule* rule;
  };
  std::vector<const EventRule*> anywhere_;
  std::array<std::vector<Keyed>, 256> first8_, first12_;
};

const RuleIndex kIndex;

void Apply(const EventRule& r, std::string_view line, CallOfLine& call, EventTargets& t) {
  if (r.counted != kNothing) t.counters[r.counted] += 1;
  if (r.raised) Bump(t.caller.*r.raised);
  if (r.more) r.more(line, call, t);
}

LineColor ByFirst12(std::string_view line, LineColor color, CallOfLine& call, EventTargets& t) {
  const EventRule* r = kIndex.Prefix(Look::First12, line);
  if (!r) return color;
  Apply(*r, line, call, t);
  return r->color;
}

}  // namespace

ClassifiedLine ClassifyEvent(std::string_view line, CallOfLine call, EventTargets& targets) {
  const RuleIndex& rules = kIndex;
  ClassifiedLine out;
  for (const EventRule* r : rules.Anywhere()) {
    if (!r->holds(line)) continue;
    Apply(*r, line, call, targets);
    out.color = r->color;
  }
  if (const EventRule* r = rules.Prefix(Look::First8, line)) {
    Apply(*r, line, call, targets);
    out.color = r->color;
    if (r->describedByNextLine) {
      out.describedByNextLine = true;
      return out;
    }
  }
  out.color = ByFirst12(line, out.color, call, targets);
  return out;
}

LineColor ClassifyDescription(std::string_view line, LineColor color, CallOfLine call, EventTargets& targets) {
  return ByFirst12(line, color, call, targets);
}

}  // namespace kalo
