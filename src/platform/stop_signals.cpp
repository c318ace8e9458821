#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

namespace kalo {

namespace {

std::atomic<int> gStopSignal{0};

extern "C" void OnStopSignal(int signal) { gStopSignal.store(signal, std::memory_order_relaxed); }

}  // namespace

void CatchStopSignals() {
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnStopSignal);
#endif
}

int StopSignal() { return gStopSignal.load(std::memory_order_relaxed); }

void RequestStop(int signal) { gStopSignal.store(signal, std::memory_order_relaxed); }

std::string StopSignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace kalo
