#include "callerlog/classifier.h"

#include <cstring>
#include <string_view>

#include "callerlog/log_line_facts.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/coding.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

constexpr int kUploadNameWidth = 15;

void Raise(Run& run, int index) { run.state.EventCounters[index] += 1; }

void Bump(int16_t& count) { count = AddInt16(count, 1); }

// A line of the call shown before the line after it is read.
void ShowNow(Run& run, ScanState& scan, const std::string& line) {
  scan.shown.Show(run.console, 14, line);
}

// The line after an upload is its description, read as it stands (not
// trimmed). At the end of the log the upload line stays.
void ReadRawLine(ScanState& scan) {
  std::string raw;
  if (scan.log.ReadLine(raw)) scan.LogLine = std::move(raw);
}

void WriteUploadsLine(ScanState& scan, const std::string& text) {
  scan.uploads.Write(text + "\r\n");
}

// The number between column `from` and the "read at" that ends it; 0 when
// "read at" is missing or too early.
int BulletinNumberOf(const std::string& line, LogLineFacts facts, int from, bool& tabled) {
  int r = facts.Kind() == LogLineFacts::Places::Bulletin ? facts.Place(0) : Instr(line, "read at");
  // Mid(line, from, r - from) as a view; TextToNumber skips the blanks in
  // front, and blanks after the number end it anyway.
  std::string_view text;
  int length = r - from;
  int start = from;
  if (length > 0 && start < 1) {
    length += start - 1;
    start = 1;
  }
  if (length > 0 && static_cast<size_t>(start - 1) < line.size())
    text = std::string_view(line).substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
  float n = TextToNumber(text);
  long long index = RoundHalfEven(n);
  tabled = index >= 0 && index <= kTableCapacity;
  return static_cast<int>(tabled ? index : 0);
}

void CountBulletin(Run& run, const std::string& line, LogLineFacts facts, bool door) {
  bool tabled = false;
  int n = BulletinNumberOf(line, facts, door ? 19 : 14, tabled);
  if (!tabled || run.bulletins.size() <= static_cast<size_t>(n)) return;
  BulletinEntry& e = run.bulletins[static_cast<size_t>(n)];
  e.bulletinNumber = static_cast<int16_t>(n);
  if (door) {
    Bump(e.doorReads);
  } else {
    Bump(e.mainReads);
  }
}

void CountDownload(Run& run, ScanState& scan, const std::string& line) {
  std::string_view w = TrimLeftView(MidView(line, 11));
  int b = Instr(w, " ");
  if (b == 0) return;
  std::string_view path = TrimBlanksView(LeftView(w, b - 1));
  size_t slash = path.rfind('\\');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);

  // The first tabled name that begins with the downloaded name counts it.
  DownloadTables& d = run.downloads;
  if (int slot = scan.downloadIndex.FirstSlotBeginningWith(d, name)) {
    Bump(d.table[static_cast<size_t>(slot)].timesDownloaded);
    return;
  }
  int index = d.downloadCount + 1;
  if (index >= kTableCapacity || static_cast<size_t>(index) >= d.table.size()) return;
  DownloadEntry& e = d.table[static_cast<size_t>(index)];
  SetTextField(e.fileName, name);
  e.timesDownloaded = 1;
  d.downloadCount = index;
  scan.downloadIndex.Added(d, index);
}

void CountDoor(Run& run, const std::string& line, LogLineFacts facts) {
  // The words are looked for with the line's letters upper-cased, and the
  // name is kept so.
  int d, a;
  bool endsAtColon;
  if (facts.Kind() == LogLineFacts::Places::Door) {
    d = facts.Place(0);
    a = facts.Place(1);
    endsAtColon = facts.DoorEndsAtColon();
  } else {
    d = InstrUpper(line, " DOOR ");
    a = InstrUpper(line, " AT ");
    endsAtColon = a == 0;
    if (endsAtColon) a = Instr(line, ":");
  }
  if (d == 0 || a == 0) return;
  std::string name = UpperCase(TrimBlanksView(MidView(line, d + 6, a - (d + 6))));
  if (endsAtColon) name += ":";

  std::vector<DoorEntry>& doors = run.doors;
  if (doors.empty()) return;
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

// "NET-MAIL" in a message line, as its facts tell or as a search finds.
bool NetMail(const std::string& line, LogLineFacts facts) {
  return facts.Inspected() ? facts.NetMail() : HoldsNetMail(line);
}

// A private message (or one not public), and net mail among them.
int PrivateMessage(Run& run, const std::string& line, LogLineFacts facts) {
  Raise(run, 4);
  if (NetMail(line, facts)) Raise(run, 25);
  return 8;
}

// An extension used (a Spitfire extension or an SF one).
int ExtensionUsed(Run& run, UserRecord& user) {
  Raise(run, 24);
  Bump(user.extensionsUsed);
  return 11;
}

// Stage 2: the first 8 characters. The prefixes are looked for among
// those that begin with the line's first character only.
// After an upload the line is its description, read anew: its facts are
// then unknown.
int ClassifyFirstPrefix(Run& run, ScanState& scan, LogLineFacts& facts, int color) {
  std::string& line = scan.LogLine;
  UserRecord& user = scan.current;
  if (line.size() < 8) return color;
  std::string_view p(line.data(), 8);

  switch (p[0]) {
    case 'N':
      if (p == "No activ") {
        Raise(run, 19);
        if (scan.CurrentUserName.size() < 2) scan.CurrentUserName = "UNKNOWN ";
        AppendLine(run.fs, "KALOTOUT.LST",
                   scan.CurrentUserName + "Fell asleep at the keyboard on " + scan.CallDateText);
        return 3;
      }
      if (p == "NO CARRI") return 2;
      if (p == "Non-Publ") return PrivateMessage(run, line, facts);
      if (p == "NEW USER") {
        Raise(run, 3);
        AppendLine(run.fs, "KALONEWU.LST",
                   "[ ] " + scan.CurrentUserName + "is a new user as of " + scan.CallDateText);
        return 4;
      }
      break;
    case 'P':
      if (p == "Private ") return PrivateMessage(run, line, facts);
      if (p == "Public m" || p == "Public M") {
        Raise(run, 5);
        Bump(user.messagesLeft);
        if (NetMail(line, facts)) Raise(run, 25);
        return 7;
      }
      break;
    case 'C':
      if (p == "Comment ") {
        Raise(run, 6);
        Bump(user.messagesLeft);
        return 5;
      }
      break;
    case 'R':
      if (p == "Requeste") {
        Raise(run, 8);
        return 9;
      }
      break;
    case 'E':
      if (p == "EXTENSIO") return ExtensionUsed(run, user);
      break;
    case 'S':
      if (p == "SFEXTEND") return ExtensionUsed(run, user);
      break;
    case 'U':
      if (p == "Uploaded") {
        Raise(run, 15);
        Bump(user.filesUploaded);
        ShowNow(run, scan, line);
        // The file name runs from column 10 to the first blank after it.
        int blank = Instr(line, " ", 10);
        std::string name = blank == 0 ? Mid(line, 10) : Mid(line, 10, blank - 10);
        WriteUploadsLine(scan, PadRight(name, kUploadNameWidth) + " Uploaded By " +
                                   scan.CurrentUserName + " On " + scan.CallDateText);
        ReadRawLine(scan);
        facts = LogLineFacts();
        return 13;
      }
      if (p == "UPLOADED") {
        Raise(run, 16);
        Bump(user.filesUploaded);
        // The name keeps the blank in front of "FOR".
        int f = Instr(line, "FOR");
        std::string name = Mid(line, 10, f - 10);
        WriteUploadsLine(scan, PadRight(name, kUploadNameWidth) + "SYSOP Upload By " +
                                   scan.CurrentUserName + " On " + scan.CallDateText);
        ShowNow(run, scan, line);
        ReadRawLine(scan);
        facts = LogLineFacts();
        return 28;
      }
      break;
    case 'B':
      if (p == "Bulletin") {
        Raise(run, 10);
        Bump(user.mainBulletinsRead);
        CountBulletin(run, line, facts, false);
        return 11;
      }
      break;
    case 'D':
      if (p == "Download") {
        Raise(run, 14);
        Bump(user.filesDownloaded);
        CountDownload(run, scan, line);
        return 15;
      }
      break;
    default:
      break;
  }
  return color;
}

// Stage 3: the first 12 characters of the line as it now stands, looked
// for in the same way.
int ClassifySecondPrefix(Run& run, ScanState& scan, LogLineFacts facts, int color) {
  const std::string& line = scan.LogLine;
  UserRecord& user = scan.current;
  if (line.size() < 12) return color;
  std::string_view p(line.data(), 12);

  switch (p[0]) {
    case 'A':
      if (p == "ANSI Color G") {
        Raise(run, 2);
        return 26;
      }
      break;
    case 'E':
      if (p == "Executed Doo") {
        Raise(run, 12);
        Bump(user.doorsEntered);
        CountDoor(run, line, facts);
        return 3;
      }
      if (p == "External fil") {
        Raise(run, 17);
        return 12;
      }
      break;
    case 'S':
      if (p == "SFCALLOG.DAT") return 7;
      if (p == "Special mess") {
        Raise(run, 23);
        return 13;
      }
      break;
    case 'P':
      if (p == "Password att") return 7;
      break;
    case 'C':
      if (p == "Changed pass") {
        Raise(run, 21);
        return 12;
      }
      if (p == "Changed phon") {
        Raise(run, 22);
        return 11;
      }
      break;
    case 'M':
      if (p == "Message dele") {
        Raise(run, 7);
        return 6;
      }
      break;
    case 'I':
      if (p == "Improper ret") {
        Raise(run, 13);
        return 3;
      }
      if (p == "Incorrect pa") {
        Raise(run, 20);
        return 13;
      }
      break;
    case 'B':
      if (p == "Batch transf") {
        Raise(run, 18);
        return 11;
      }
      break;
    case 'D':
      if (p == "Door Bulleti") {
        Raise(run, 11);
        Bump(user.doorBulletinsRead);
        CountBulletin(run, line, facts, true);
        return 10;
      }
      break;
    default:
      break;
  }
  return color;
}

}  // namespace

int ClassifyEvent(Run& run, ScanState& scan, LogLineFacts facts) {
  int color = 0;
  if (facts.Inspected() ? facts.AddedToBbs() : HoldsAddedToBbs(scan.LogLine)) {
    Raise(run, 9);
    color = 5;
  }
  color = ClassifyFirstPrefix(run, scan, facts, color);
  return ClassifySecondPrefix(run, scan, facts, color);
}

int ClassifyEvent(Run& run, ScanState& scan) { return ClassifyEvent(run, scan, LogLineFacts()); }

}  // namespace kalo
