// When a front end that shows the screen draws a change of it: the first
// change at once, later ones at most once per interval (with no interval,
// every change).
#pragma once

#include <chrono>

namespace kalo {

class DrawPacing {
 public:
  using Clock = std::chrono::steady_clock;

  explicit DrawPacing(Clock::duration interval) : interval_(interval) {}

  // True when a change is to be drawn now; `drawn` says whether the screen
  // was drawn before. A scan changes the screen several times per log line,
  // and reading the clock each time would cost more than the rest of the
  // scan: it is read at every 16th change (a few log lines), so a change
  // waits at most that many changes, or the final draw, to be shown.
  bool DrawNow(bool drawn) {
    constexpr unsigned kChangesPerClockRead = 16;
    if (drawn && interval_ > Clock::duration::zero() && ++changesUnread_ < kChangesPerClockRead) return false;
    changesUnread_ = 0;
    const Clock::time_point now = Clock::now();
    if (drawn && now - lastDraw_ < interval_) return false;
    lastDraw_ = now;
    return true;
  }

 private:
  Clock::duration interval_;
  Clock::time_point lastDraw_{};
  unsigned changesUnread_ = 0;  // changes since the clock was last read
};

}  // namespace kalo
