#include "scan/classifier.h"

#include <cstring>
#include <string_view>

#include "text/basic_text.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

namespace {

void Raise(ScanState& s, Event e) { s.in.state.EventCounters[e] += 1; }

void Bump(int16_t& count) { count = AddInt16(count, 1); }

// The line after an upload is its description, read as it stands (not
// trimmed). At the end of the log the upload line stays.
void ReadRawLine(ScanState& s) {
  std::string_view raw;
  if (s.in.log.ReadLineView(raw)) s.logLine = raw;
}

// The number between column `from` and the "read at" that ends it, as a
// slot of the bulletin table; false when it is none.
bool BulletinSlotOf(std::string_view line, int from, int& slot) {
  const int r = Instr(line, "read at");
  // TextToNumber skips the blanks in front, and blanks after the number
  // end it anyway.
  const long long n = RoundHalfEven(TextToNumber(MidView(line, from, r - from)));
  if (n < 0 || n > kTableCapacity) return false;
  slot = static_cast<int>(n);
  return true;
}

void CountBulletin(ScanState& s, std::string_view line, BulletinKind kind) {
  int n = 0;
  if (!BulletinSlotOf(line, kind == BulletinKind::Door ? 19 : 14, n)) return;
  BulletinEntry& e = s.in.bulletins[static_cast<size_t>(n)];
  e.bulletinNumber = static_cast<int16_t>(n);
  Bump(kind == BulletinKind::Door ? e.doorReads : e.mainReads);
}

// "Downloaded C:\FILES\NAME.ZIP ...": the name after the last "\" of the
// path that starts at column 11.
void CountDownload(ScanState& s, std::string_view line) {
  const std::string_view w = TrimLeftView(MidView(line, 11));
  const int b = Instr(w, " ");
  if (b == 0) return;
  const std::string_view path = TrimBlanksView(LeftView(w, b - 1));
  const size_t slash = path.rfind('\\');
  s.in.downloads.CountDownload(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void CountDoor(ScanState& s, std::string_view line) {
  // The words are looked for with the line's letters upper-cased, and the
  // name is kept so.
  const int d = InstrUpper(line, " DOOR ");
  int a = InstrUpper(line, " AT ");
  const bool endsAtColon = a == 0;
  if (endsAtColon) a = Instr(line, ":");
  if (d == 0 || a == 0) return;
  std::string name = UpperCase(TrimBlanksView(MidView(line, d + 6, a - (d + 6))));
  if (endsAtColon) name += ":";

  DoorTable& doors = s.in.doors;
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

// A private message (or one not public), and net mail among them.
int PrivateMessage(ScanState& s, std::string_view line) {
  Raise(s, Event::PrivateMessages);
  if (InstrUpper(line, "NET-MAIL") > 0) Raise(s, Event::NetMail);
  return 8;
}

// An extension used (a Spitfire extension or an SF one).
int ExtensionUsed(ScanState& s) {
  Raise(s, Event::ExtensionsUsed);
  Bump(s.current.extensionsUsed);
  return 11;
}

// Stage 2: the first 8 characters. The prefixes are looked for among those
// that begin with the line's first character only.
int ClassifyFirstPrefix(ScanState& s, int color) {
  const std::string_view line = s.logLine;
  UserRecord& user = s.current;
  if (line.size() < 8) return color;
  const std::string_view p(line.data(), 8);

  switch (p[0]) {
    case 'N':
      if (p == "No activ") {
        Raise(s, Event::IdleLogoffs);
        if (s.currentUserName.size() < 2) s.currentUserName = "UNKNOWN ";
        s.in.lists.FellAsleep(s.currentUserName, s.callDateText);
        return 3;
      }
      if (p == "NO CARRI") return 2;
      if (p == "Non-Publ") return PrivateMessage(s, line);
      if (p == "NEW USER") {
        Raise(s, Event::NewUsers);
        s.in.lists.NewUser(s.currentUserName, s.callDateText);
        return 4;
      }
      break;
    case 'P':
      if (p == "Private ") return PrivateMessage(s, line);
      if (p == "Public m" || p == "Public M") {
        Raise(s, Event::PublicMessages);
        Bump(user.messagesLeft);
        if (InstrUpper(line, "NET-MAIL") > 0) Raise(s, Event::NetMail);
        return 7;
      }
      break;
    case 'C':
      if (p == "Comment ") {
        Raise(s, Event::CommentsToSysop);
        Bump(user.messagesLeft);
        return 5;
      }
      break;
    case 'R':
      if (p == "Requeste") {
        Raise(s, Event::ChatRequests);
        return 9;
      }
      break;
    case 'E':
      if (p == "EXTENSIO") return ExtensionUsed(s);
      break;
    case 'S':
      if (p == "SFEXTEND") return ExtensionUsed(s);
      break;
    case 'U':
      if (p == "Uploaded") {
        Raise(s, Event::FilesUploaded);
        Bump(user.filesUploaded);
        // The line is shown before the line after it is read.
        ShowLogLine(s, 14, line);
        // The file name runs from column 10 to the first blank after it.
        const int blank = Instr(line, " ", 10);
        s.in.lists.Upload(blank == 0 ? MidView(line, 10) : MidView(line, 10, blank - 10), s.currentUserName,
                          s.callDateText);
        ReadRawLine(s);
        return 13;
      }
      if (p == "UPLOADED") {
        Raise(s, Event::SysopUploads);
        Bump(user.filesUploaded);
        // The name keeps the blank in front of "FOR".
        const int f = Instr(line, "FOR");
        s.in.lists.SysopUpload(MidView(line, 10, f - 10), s.currentUserName, s.callDateText);
        ShowLogLine(s, 14, line);
        ReadRawLine(s);
        return 28;
      }
      break;
    case 'B':
      if (p == "Bulletin") {
        Raise(s, Event::MainBulletinsRead);
        Bump(user.mainBulletinsRead);
        CountBulletin(s, line, BulletinKind::Main);
        return 11;
      }
      break;
    case 'D':
      if (p == "Download") {
        Raise(s, Event::FilesDownloaded);
        Bump(user.filesDownloaded);
        CountDownload(s, line);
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
int ClassifySecondPrefix(ScanState& s, int color) {
  const std::string_view line = s.logLine;
  UserRecord& user = s.current;
  if (line.size() < 12) return color;
  const std::string_view p(line.data(), 12);

  switch (p[0]) {
    case 'A':
      if (p == "ANSI Color G") {
        Raise(s, Event::AnsiCalls);
        return 26;
      }
      break;
    case 'E':
      if (p == "Executed Doo") {
        Raise(s, Event::DoorsEntered);
        Bump(user.doorsEntered);
        CountDoor(s, line);
        return 3;
      }
      if (p == "External fil") {
        Raise(s, Event::ExternalTransfers);
        return 12;
      }
      break;
    case 'S':
      if (p == "SFCALLOG.DAT") return 7;
      if (p == "Special mess") {
        Raise(s, Event::SpecialMessages);
        return 13;
      }
      break;
    case 'P':
      if (p == "Password att") return 7;
      break;
    case 'C':
      if (p == "Changed pass") {
        Raise(s, Event::PasswordChanges);
        return 12;
      }
      if (p == "Changed phon") {
        Raise(s, Event::PhoneChanges);
        return 11;
      }
      break;
    case 'M':
      if (p == "Message dele") {
        Raise(s, Event::MessagesDeleted);
        return 6;
      }
      break;
    case 'I':
      if (p == "Improper ret") {
        Raise(s, Event::DroppedCarriers);
        return 3;
      }
      if (p == "Incorrect pa") {
        Raise(s, Event::PasswordFailures);
        return 13;
      }
      break;
    case 'B':
      if (p == "Batch transf") {
        Raise(s, Event::BatchTransfers);
        return 11;
      }
      break;
    case 'D':
      if (p == "Door Bulleti") {
        Raise(s, Event::DoorBulletinsRead);
        Bump(user.doorBulletinsRead);
        CountBulletin(s, line, BulletinKind::Door);
        return 10;
      }
      break;
    default:
      break;
  }
  return color;
}

}  // namespace

int ClassifyEvent(ScanState& s) {
  int color = 0;
  if (Instr(s.logLine, "added to BBS") > 0) {
    Raise(s, Event::BbsNumbersAdded);
    color = 5;
  }
  color = ClassifyFirstPrefix(s, color);
  return ClassifySecondPrefix(s, color);
}

}  // namespace kalo
