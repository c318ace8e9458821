// The month's counters and the scan's resume point: what KALOSCOP.DAT
// keeps between runs.
#pragma once

namespace kalo {

// The slots of EventCounters: one kind of event of the month each. Slots
// 26 to 66 keep their places in the state file and are never raised.
enum class Event {
  Calls = 1,               // calls counted
  AnsiCalls = 2,           // "ANSI Color G"
  NewUsers = 3,            // "NEW USER"
  PrivateMessages = 4,     // "Non-Publ" or "Private "
  PublicMessages = 5,      // "Public m" or "Public M"
  CommentsToSysop = 6,     // "Comment "
  MessagesDeleted = 7,     // "Message dele"
  ChatRequests = 8,        // "Requeste"
  BbsNumbersAdded = 9,     // "added to BBS" anywhere
  MainBulletinsRead = 10,  // "Bulletin"
  DoorBulletinsRead = 11,  // "Door Bulleti"
  DoorsEntered = 12,       // "Executed Doo"
  DroppedCarriers = 13,    // "Improper ret"
  FilesDownloaded = 14,    // "Download"
  FilesUploaded = 15,      // "Uploaded"
  SysopUploads = 16,       // "UPLOADED"
  ExternalTransfers = 17,  // "External fil"
  BatchTransfers = 18,     // "Batch transf"
  IdleLogoffs = 19,        // "No activ"
  PasswordFailures = 20,   // "Incorrect pa"
  PasswordChanges = 21,    // "Changed pass"
  PhoneChanges = 22,       // "Changed phon"
  SpecialMessages = 23,    // "Special mess"
  ExtensionsUsed = 24,     // "EXTENSIO" or "SFEXTEND"
  NetMail = 25,            // a message line holding "NET-MAIL"
};

// Slots 1 to 66 of the month's event counts, by kind of event or by place
// in the file.
class EventCounts {
 public:
  static constexpr int kSlots = 66;
  float& operator[](Event e) { return slots_[static_cast<int>(e)]; }
  float operator[](Event e) const { return slots_[static_cast<int>(e)]; }
  // Slot 1 to 66, as the state file lists them.
  float* Slot(int n) { return &slots_[n]; }
  const float* Slot(int n) const { return &slots_[n]; }

 private:
  float slots_[kSlots + 1] = {};
};

// The connect-speed classes of BaudCalls: local logons, eight modem speeds
// (any other speed below 19200 is in no class), and 19200 and faster.
enum class SpeedClass {
  Local = 0,
  Bps300,
  Bps1200,
  Bps2400,
  Bps4800,
  Bps9600,
  Bps12000,
  Bps14400,
  Bps16800,
  Bps19200AndUp,
};
constexpr int kSpeedClassCount = 11;  // slot 10 is kept but never counted
// The class of 19200 bps and faster, the last one counted.
constexpr int kFastSpeedClass = static_cast<int>(SpeedClass::Bps19200AndUp);

// WeekdayCalls slot 0 holds the daily average the usage bulletin works
// out; slots 1 to 7 the calls by day of the month (1, 8, 15, 22, 29 in
// slot 1 ... 7, 14, 21, 28 in slot 7).
constexpr int kDailyAverageSlot = 0;

// The month a month change finished: month 1 to 12 and its two-digit year,
// as the last call of the month gave them.
struct FinishedMonth {
  int month = 0;
  int year = 0;
};

struct MonthlyState {
  EventCounts EventCounters;
  float BaudCalls[kSpeedClassCount] = {};
  float WeekdayCalls[8] = {};
  float HourlyCalls[24] = {};
  float LastCallerNumber = 0;     // the last call counted: where the next run resumes
  float HighestCallerNumber = 0;  // the highest call number processed
  float PeriodStartDate = 0;      // YYMMDD of the month's first call
  float PeriodStartTime = 0;      // HHMM of that call
  float LastCallDate = 0;         // YYMMDD of the last call processed
  float HighestRunDay = 0;        // the highest day of the month a run loaded the state on
};

}  // namespace kalo
