/*
 * Packs a user's monthly totals into the 50-byte records of KALOUSER.LOG, unpacks them again, and
 * adds one call's counts to a running total. Encoding and decoding share one field layout, so an
 * offset changed on one side must change on the other, or existing files are misread.
 */
#include "datafiles/user_record.h"

#include <cstring>

#include "platform/coding.h"
#include "platform/number_text.h"

namespace kalo {

void AddCall(UserRecord& r, const UserRecord& call) {
  r.calls = AddInt16(call.calls, r.calls);
  r.minutesOnline = call.minutesOnline + r.minutesOnline;
  r.filesUploaded = AddInt16(call.filesUploaded, r.filesUploaded);
  r.filesDownloaded = AddInt16(call.filesDownloaded, r.filesDownloaded);
  r.messagesLeft = AddInt16(call.messagesLeft, r.messagesLeft);
  r.doorBulletinsRead = AddInt16(call.doorBulletinsRead, r.doorBulletinsRead);
  r.mainBulletinsRead = AddInt16(call.mainBulletinsRead, r.mainBulletinsRead);
  r.doorsEntered = AddInt16(call.doorsEntered, r.doorsEntered);
  r.extensionsUsed = AddInt16(call.extensionsUsed, r.extensionsUsed);
}

std::string EncodeUserRecord(const UserRecord& r) {
  std::string b(kUserRecordSize, '\0');
  EncodeUserRecord(r, b.data());
  return b;
}

// Fields are written one by one because UserRecord usually takes 52 bytes in memory, padded for
// its float, while the file packs 50. The caller provides room for kUserRecordSize bytes.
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

// Needs 50 readable bytes: the last field starts at 48 and takes two.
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
