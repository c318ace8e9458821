#include "files/configuration_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "platform/line_reader.h"
#include "text/basic_text.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

const char* const kBulletinKeys[kBulletinCount] = {
    "DOWNLOAD_MONTH_BULL", "DOWNLOAD_1000_BULL", "DOORUSE_BULL",       "MAINBULL_BULL",
    "DOORBULL_BULL",       "STATS_BULL",         "TIME_BULL",          "NEWUSER_BULL",
    "UP_DOWN_BULL",        "ALL_CALLER_BULL",    "TOP_DOOR_USER_BULL", "TOP_HOUR_USER_BULL",
    "HISTORY_BULL"};

namespace {

// The keys of the settings other than the bulletin keys. A key the reader
// knows is one of these or of kBulletinKeys, or begins with one of the
// three prefixes below.
const char* const kSettingKeys[] = {"BBSNAME", "SFIRST", "SLAST", "CALLERS_LOG", "DISPLAY_DIR", "LOCAL_CALLS", "TEST"};
// The keys that a door's name or a bulletin's number follows.
const char* const kDoorPrefix = "DOOR_";
const char* const kMainPrefix = "MBULL_";
const char* const kDoorBulletinPrefix = "DBULL_";

// The widths of the fields a line fills.
constexpr size_t kDoorNameWidth = sizeof(DoorEntry::doorName);
constexpr size_t kDescriptionWidth = sizeof(DoorEntry::doorDescription);
static_assert(sizeof(BulletinEntry::mainDescription) == kDescriptionWidth);
constexpr size_t kDosNameWidth = 8;

const char* const kUtf16Text =
    "is saved as UTF-16 (\"Unicode\") text, which Kaloscope cannot read; save it as plain text "
    "(in Notepad: File, Save As, Encoding ANSI)";

using Sink = std::function<void(ConfigurationFinding)>;

// Blanks and tabs count alike around keys and values (a Windows editor
// may line the values up with tabs).
std::string TrimBlanksAndTabs(std::string_view text) {
  size_t first = 0, end = text.size();
  while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
  while (end > first && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  return std::string(text.substr(first, end - first));
}

bool IsSettingKey(const std::string& key) {
  for (const char* k : kSettingKeys) {
    if (key == k) return true;
  }
  for (const char* k : kBulletinKeys) {
    if (key == k) return true;
  }
  return false;
}

// The number of one-character changes that turn `a` into `b`.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The known key an unknown one was likely meant to be; "" when none is
// close. A key with a "_" is also compared, as DOOR_, MBULL_ or DBULL_,
// with what follows its first "_" ("DOORS_LORD" is DOOR_LORD).
std::string NearestKey(const std::string& key) {
  std::vector<std::string> candidates;
  for (const char* k : kSettingKeys) candidates.emplace_back(k);
  for (const char* k : kBulletinKeys) candidates.emplace_back(k);
  const size_t underscore = key.find('_');
  if (underscore != std::string::npos) {
    for (const char* prefix : {kDoorPrefix, kMainPrefix, kDoorBulletinPrefix}) {
      candidates.push_back(prefix + key.substr(underscore + 1));
    }
  }
  std::string best;
  size_t bestDistance = std::max<size_t>(2, key.size() / 3) + 1;
  for (const std::string& c : candidates) {
    const size_t d = EditDistance(key, c);
    if (d < bestDistance) {
      bestDistance = d;
      best = c;
    }
  }
  return best;
}

// A name a DOS board can open: 1 to 8 letters, digits or the marks DOS
// allows in names.
bool IsDosName(const std::string& name) {
  if (name.empty() || name.size() > kDosNameWidth) return false;
  for (char c : name) {
    const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && !std::strchr("_-$!#%&'()@^`{}~", c)) return false;
  }
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// A text cut to a field: a warning saying what is kept, and `advice`.
void CheckWidth(const Sink& found, int line, const std::string& what, const std::string& value, size_t width,
                const std::string& advice = "shorten it") {
  if (value.size() <= width) return;
  found({false, line,
         what + " has " + std::to_string(value.size()) + " characters, of which " + std::to_string(width) +
             " are kept: " + Quoted(value.substr(0, width)) + "; " + advice});
}

// A DOOR_ line takes the first free slot of the door table (the first whose
// name is still all NUL, like slot 0); it never looks for a door of the same
// name. With no free slot the line does nothing.
bool AddDoor(DoorTable& doors, const std::string& name, const std::string& description) {
  for (int i = 1; i <= kTableCapacity; ++i) {
    DoorEntry& door = doors[static_cast<size_t>(i)];
    if (FieldText(door.doorName) == FieldText(doors[0].doorName)) {
      SetTextField(door.doorName, name);
      SetTextField(door.doorDescription, description);
      return true;
    }
  }
  return false;
}

// What the settings' keys were given as, beyond the values themselves.
struct KeysSeen {
  bool displayDirEmpty = false;  // the last DISPLAY_DIR line had no value
};

// Stores the value of a key that names a setting; other keys do nothing.
void StoreSetting(Settings& s, KeysSeen& seen, const std::string& key, const std::string& value) {
  if (key == "BBSNAME") {
    s.bbsName = value;
  } else if (key == "SFIRST") {
    s.sfirst = value;
  } else if (key == "SLAST") {
    s.slast = value;
  } else if (key == "CALLERS_LOG") {
    s.callersLog = value;
  } else if (key == "DISPLAY_DIR") {
    // The bulletin names are this folder followed by the file name.
    seen.displayDirEmpty = value.empty();
    s.displayDir = value;
    if (Right(value, 1) != "\\") s.displayDir += "\\";
  } else if (key == "LOCAL_CALLS") {
    s.localCalls = Left(value, 1) == "Y";
  } else if (key == "TEST") {
    // Once on, test mode stays on for the run.
    if (value == "ON") s.testMode = true;
  } else {
    for (int b = 0; b < kBulletinCount; ++b) {
      if (key == kBulletinKeys[b]) s.bulletinBase[b] = value;
    }
  }
}

// What is likely amiss with the value of a setting.
void CheckSetting(const Sink& found, int line, const std::string& key, const std::string& value) {
  if (key == "BBSNAME" && value.size() > kBbsNameRoom) {
    found({false, line,
           "BBSNAME has " + std::to_string(value.size()) + " characters, more than the " +
               std::to_string(kBbsNameRoom) +
               " the longest bulletin titles have room for: those titles run past their line or are cut (the top "
               "downloads title keeps " +
               Quoted(value.substr(0, kBbsNameRoom)) + "); shorten it"});
  }
  if (key == "DISPLAY_DIR" && Instr(value, "NONE") > 0) {
    found({false, line,
           "DISPLAY_DIR contains NONE, which turns off every bulletin but the overall statistics; "
           "give the bulletins a folder whose name has no NONE in it"});
  }
  for (int b = 0; b < kBulletinCount; ++b) {
    if (key != kBulletinKeys[b] || value.empty() || value == "NONE") continue;
    if (!IsDosName(value)) {
      found({false, line,
             key + " = " + value + " is not a DOS name (up to 8 letters or digits): a board under DOS cannot open " +
                 value + ".BBS; give the bulletin a shorter name"});
    } else if (b != kStatsBull && Instr(value, "NONE") > 0) {
      found({false, line, key + " = " + value + " contains NONE, which turns the bulletin off; choose another name"});
    }
  }
}

// The bulletin number of an MBULL_n or DBULL_n key: the number the text
// after the prefix begins with, rounded half to even; nothing (an error
// noted) outside 0 to 1000, the slots of the bulletin table.
std::optional<size_t> BulletinSlot(const Sink& found, int line, const std::string& key, const std::string& prefix) {
  const long long n = RoundHalfEven(TextToNumber(Mid(key, static_cast<int>(prefix.size()) + 1)));
  if (n < 0 || n > kTableCapacity) {
    found({true, line,
           key + " names bulletin " + std::to_string(n) +
               ", but bulletins are numbered 0 to 1000; give a number from 1 to 1000"});
    return std::nullopt;
  }
  if (n == 0) {
    found({false, line, key + " names bulletin 0, which no bulletin shows; give a number from 1 to 1000"});
  }
  return static_cast<size_t>(n);
}

// Each bulletin is the pair DISPLAY_DIR + base + ".BBS" and ".CLR"; a
// bulletin without a name is called NONE, which turns it off.
void FormBulletinNames(Settings& s) {
  for (int b = 0; b < kBulletinCount; ++b) {
    std::string base = s.bulletinBase[b].empty() ? "NONE" : s.bulletinBase[b];
    s.bulletins[b].key = kBulletinKeys[b];
    s.bulletins[b].plain = s.displayDir + base + ".BBS";
    s.bulletins[b].color = s.displayDir + base + ".CLR";
  }
}

// The first line as read, without a UTF-8 byte-order mark (noted); a file
// in UTF-16 stops the reading.
void FirstLine(std::string& raw, const Sink& found) {
  const bool utf16 = StartsWith(raw, "\xFF\xFE") || StartsWith(raw, "\xFE\xFF") ||
                     raw.find('\0') != std::string::npos;
  if (utf16) throw RunError(kConfigurationFile, kUtf16Text);
  if (StartsWith(raw, "\xEF\xBB\xBF")) {
    raw.erase(0, 3);
    found({false, 1,
           "begins with a UTF-8 byte-order mark (Notepad's \"UTF-8 with BOM\"), which Kaloscope skips but DOS "
           "programs do not; save it with the encoding ANSI"});
  }
}

Settings Read(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins, const Sink& found,
              std::map<std::string, int>& keyLines) {
  RequireConfiguration(fs);
  Settings settings;
  KeysSeen seen;
  LineReader reader(fs.OpenRead(kConfigurationFile));
  std::string raw;
  int lineNumber = 0;
  while (reader.ReadLine(raw)) {
    ++lineNumber;
    if (lineNumber == 1) FirstLine(raw, found);
    const std::string line = UpperCase(TrimBlanksAndTabs(raw));
    const int p = Instr(line, "=");
    std::string key;
    std::string value;
    if (p > 0) {
      key = TrimBlanksAndTabs(Left(line, p - 1));
      value = Mid(line, p + 1);
      // A ";" starts a comment only in the value, so it cannot hide a key.
      const int comment = Instr(value, ";");
      if (comment > 0) value = Left(value, comment - 1);
      value = TrimBlanksAndTabs(value);
      if (StartsWith(key, kDoorPrefix)) {
        const std::string name = Mid(key, 6);
        if (name.empty()) found({false, lineNumber, "DOOR_ has no door name after it; write DOOR_name = description"});
        CheckWidth(found, lineNumber, "the door name " + name, name, kDoorNameWidth,
                   "write the name as the callers log does after \"Executed Door\"");
        CheckWidth(found, lineNumber, "the description of " + key, value, kDescriptionWidth);
        if (!AddDoor(doors, name, value)) {
          found({false, lineNumber, "the door table is full (1000 doors), so " + key + " adds no door"});
        }
      }
      if (StartsWith(key, kMainPrefix)) {
        if (auto n = BulletinSlot(found, lineNumber, key, kMainPrefix)) {
          CheckWidth(found, lineNumber, "the description of " + key, value, kDescriptionWidth);
          SetTextField(bulletins[*n].mainDescription, value);
        }
      }
      if (StartsWith(key, kDoorBulletinPrefix)) {
        if (auto n = BulletinSlot(found, lineNumber, key, kDoorBulletinPrefix)) {
          CheckWidth(found, lineNumber, "the description of " + key, value, kDescriptionWidth);
          SetTextField(bulletins[*n].doorBulletinDescription, value);
        }
      }
    } else {
      // A line without "=" is a key only when it is a key name exactly as
      // written, and then the line itself is the value.
      key = raw;
      value = line;
    }
    if (IsSettingKey(key)) {
      StoreSetting(settings, seen, key, value);
      keyLines[key] = lineNumber;
      if (p == 0) {
        found({false, lineNumber,
               key + " stands alone, without \"=\", and so sets " + key + " to the text " + key + "; write " + key +
                   " = value"});
      } else {
        CheckSetting(found, lineNumber, key, value);
      }
    } else if (p > 0 && !StartsWith(key, ";") && !StartsWith(key, kDoorPrefix) && !StartsWith(key, kMainPrefix) &&
               !StartsWith(key, kDoorBulletinPrefix)) {
      std::string text = key.empty() ? std::string("the line has no key before its \"=\", so it sets nothing")
                                     : key + " is not a key Kaloscope knows, so the line sets nothing";
      const std::string nearest = key.empty() ? std::string() : NearestKey(key);
      text += nearest.empty() ? "; the keys are listed in the README and in man kaloscope"
                              : "; did you mean " + nearest + "?";
      found({false, lineNumber, text});
    } else if (p == 0 && !line.empty() && !StartsWith(line, ";")) {
      found({false, lineNumber, "the line has no \"=\", so it sets nothing; write KEY = value, or begin a comment with ;"});
    }
  }
  // A DISPLAY_DIR key without a value would put the bulletins in the root
  // folder of the drive, which no sysop means.
  if (seen.displayDirEmpty) {
    found({true, keyLines["DISPLAY_DIR"],
           "DISPLAY_DIR is given without a folder; name the folder of the bulletins, "
           "or leave the key out to write them to the current folder"});
    settings.displayDir.clear();
  }
  FormBulletinNames(settings);
  return settings;
}

}  // namespace

void RequireConfiguration(FileSystem& fs) {
  if (!fs.Exists(kConfigurationFile)) {
    throw RunError(kConfigurationFile, "the configuration file is missing from the current folder");
  }
}

Settings ReadConfiguration(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins) {
  std::map<std::string, int> keyLines;
  // The run stops at the first error; warnings are --check's to show.
  const Sink stop = [](const ConfigurationFinding& f) {
    if (f.error) throw RunError(kConfigurationFile, "line " + std::to_string(f.line) + ": " + f.text);
  };
  return Read(fs, doors, bulletins, stop, keyLines);
}

Settings InspectConfiguration(FileSystem& fs, DoorTable& doors, BulletinTable& bulletins, ConfigurationNotes& notes) {
  const Sink note = [&notes](ConfigurationFinding f) { notes.findings.push_back(std::move(f)); };
  return Read(fs, doors, bulletins, note, notes.keyLines);
}

}  // namespace kalo
