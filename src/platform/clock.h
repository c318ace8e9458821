// The system date and time of day, replaceable for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalo {

class Clock {
 public:
  virtual ~Clock() = default;
  // Today's date as DOS gives it: "MM-DD-YYYY".
  virtual std::string Today() = 0;
  // Seconds since midnight.
  virtual double TimeOfDay() = 0;
};

class SystemClock : public Clock {
 public:
  std::string Today() override;
  double TimeOfDay() override;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(std::string today, double timeOfDay = 0) : today_(std::move(today)), time_(timeOfDay) {}
  std::string Today() override { return today_; }
  double TimeOfDay() override { return time_; }

 private:
  std::string today_;
  double time_;
};

// True for a text of the form MM-DD-YYYY with digits where digits belong.
bool IsDosDate(const std::string& text);

// Uniform draws from 0 (included) to 1 (excluded), seeded once per run.
class Random {
 public:
  explicit Random(uint32_t seed);
  double Next();

 private:
  uint32_t state_[624];
  int index_;
};

}  // namespace kalo
