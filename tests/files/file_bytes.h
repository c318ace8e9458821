// The bytes of the files the tests hand to the file owners, made here from
// the record layouts and not by the owners' own encoders, so that a layout
// that drifts shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/user_record.h"
#include "testing/dos_text.h"
#include "text/coding.h"

namespace kalo::testing {

inline std::string Int16Bytes(int value) {
  char b[2];
  EncodeInt16(b, static_cast<int16_t>(value));
  return std::string(b, 2);
}

// `text` blank padded or cut to `width`.
inline std::string Padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

// KALODOOR.LOG: name 8, description 20, times entered.
inline std::string DoorBytes(const std::string& name, int times, const std::string& description = "") {
  return Padded(name, 8) + Padded(description, 20) + Int16Bytes(times);
}

// KALOBULL.LOG: number, main reads, main description 20, door reads, door
// description 20.
inline std::string BulletinBytes(int number, int mainReads, const std::string& mainText) {
  return Int16Bytes(number) + Int16Bytes(mainReads) + Padded(mainText, 20) + Int16Bytes(0) + Padded("", 20);
}

// The download logs: file name 12, times downloaded.
inline std::string DownloadBytes(const std::vector<std::pair<std::string, int>>& entries) {
  std::string out;
  for (const auto& [name, times] : entries) out += Padded(name, 12) + Int16Bytes(times);
  return out;
}

// KALOUSER.LOG: the name's 30 bytes as they are, calls, minutes (a single
// float), then the seven counts.
inline std::string UserBytes(const UserRecord& r) {
  char minutes[4];
  EncodeFloat(minutes, r.minutesOnline);
  return std::string(r.userName, 30) + Int16Bytes(r.calls) + std::string(minutes, 4) + Int16Bytes(r.filesUploaded) +
         Int16Bytes(r.filesDownloaded) + Int16Bytes(r.messagesLeft) + Int16Bytes(r.doorBulletinsRead) +
         Int16Bytes(r.mainBulletinsRead) + Int16Bytes(r.doorsEntered) + Int16Bytes(r.extensionsUsed);
}

inline std::string UserBytes(const std::vector<UserRecord>& users) {
  std::string out;
  for (const UserRecord& u : users) out += UserBytes(u);
  return out;
}

}  // namespace kalo::testing
