/*
 * Gives the local date and time of day, checks date texts and draws repeatable random numbers.
 * Random keeps a block of 624 words, which Next hands out one by one and renews when it is used
 * up.
 */
#include "platform/clock.h"

#include <ctime>
#include <sys/time.h>

namespace kalo {

namespace {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

}  // namespace

std::string SystemClock::Today() {
  std::tm tm = LocalTime(std::time(nullptr));
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
  return buf;
}

double SystemClock::TimeOfDay() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  // Seconds and fraction come from the one reading in tv, so they belong to the same moment.
  std::tm tm = LocalTime(tv.tv_sec);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + tv.tv_usec / 1e6;
}

bool IsDosDate(const std::string& t) {
  if (t.size() != 10 || t[2] != '-' || t[5] != '-') return false;
  // Digits are checked, not ranges: 13-45-1994 passes.
  for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  return true;
}

Random::Random(uint32_t seed) : index_(0) {
  // The Mersenne Twister (MT19937), written out so that a seed gives the
  // same colours on every host and library.
  state_[0] = seed;
  for (int i = 1; i < 624; ++i) {
    state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<uint32_t>(i);
  }
  // Marks the block as used up, so that the first Next renews it before drawing.
  index_ = 624;
}

double Random::Next() {
  if (index_ >= 624) {
    for (int i = 0; i < 624; ++i) {
      uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % 624] & 0x7fffffffu);
      state_[i] = state_[(i + 397) % 624] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
    }
    index_ = 0;
  }
  uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  // The divisor is 2 to the power 32, one more than the largest y, so the result stays below 1.
  return y / 4294967296.0;
}

}  // namespace kalo
