#include "datafiles/user_record.h"

#include <cstring>

#include "platform/coding.h"

namespace kalo {

std::string EncodeUserRecord(const UserRecord& r) {
  std::string b(kUserRecordSize, '\0');
  EncodeUserRecord(r, b.data());
  return b;
}

void EncodeUserRecord(const UserRecord& r, char* b) {
  std::memcpy(&b[0], r.userName, 30);
  EncodeInt16(&b[30], r.calls);
  EncodeFloat(&b[32], r.minutesOnline);
  EncodeInt16(&b[36], r.filesUploaded);
  EncodeInt16(&b[38], r.filesDownloaded);
  EncodeInt16(&b[40], r.messagesLeft);
  EncodeInt16(&b[42], r.doorBulletinsRead);
  EncodeInt16(&b[44], r.mainBulletinsRead);
  EncodeInt16(&b[46], r.doorsEntered);
  EncodeInt16(&b[48], r.extensionsUsed);
}

UserRecord DecodeUserRecord(const char* b) {
  UserRecord r{};
  std::memcpy(r.userName, b, 30);
  r.calls = DecodeInt16(b + 30);
  r.minutesOnline = DecodeFloat(b + 32);
  r.filesUploaded = DecodeInt16(b + 36);
  r.filesDownloaded = DecodeInt16(b + 38);
  r.messagesLeft = DecodeInt16(b + 40);
  r.doorBulletinsRead = DecodeInt16(b + 42);
  r.mainBulletinsRead = DecodeInt16(b + 44);
  r.doorsEntered = DecodeInt16(b + 46);
  r.extensionsUsed = DecodeInt16(b + 48);
  return r;
}

}  // namespace kalo
