/*
 * Keeps a user's monthly totals: one function adds a call's counts field by field, the other sets
 * them to 0. A count added to UserRecord needs a line in both.
 */
#include "model/user_record.h"

#include "text/number_text.h"

namespace kalo {

void AddCall(UserRecord& r, const UserRecord& call) {
  r.calls = AddInt16(call.calls, r.calls);
  // Minutes are a float and are added directly, so fractions of a minute count; the other fields
  // are 16-bit integers and go through AddInt16.
  r.minutesOnline = call.minutesOnline + r.minutesOnline;
  r.filesUploaded = AddInt16(call.filesUploaded, r.filesUploaded);
  r.filesDownloaded = AddInt16(call.filesDownloaded, r.filesDownloaded);
  r.messagesLeft = AddInt16(call.messagesLeft, r.messagesLeft);
  r.doorBulletinsRead = AddInt16(call.doorBulletinsRead, r.doorBulletinsRead);
  r.mainBulletinsRead = AddInt16(call.mainBulletinsRead, r.mainBulletinsRead);
  r.doorsEntered = AddInt16(call.doorsEntered, r.doorsEntered);
  r.extensionsUsed = AddInt16(call.extensionsUsed, r.extensionsUsed);
}

void ClearCounts(UserRecord& r) {
  r.calls = 0;
  r.minutesOnline = 0;
  r.filesUploaded = r.filesDownloaded = r.messagesLeft = 0;
  r.doorBulletinsRead = r.mainBulletinsRead = r.doorsEntered = r.extensionsUsed = 0;
}

}  // namespace kalo
