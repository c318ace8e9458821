#include "platform/stop_signals.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kalo {

namespace {

std::atomic<int> gStopSignal{0};

extern "C" void OnStopSignal(int signal) { gStopSignal.store(signal, std::memory_order_relaxed); }

#ifdef _WIN32
// Windows tells a console program of Ctrl-C, Ctrl-Break and the closing of
// its console (or the user's logging off, or the system shutting down) on
// a thread of its own; they ask the run to stop as SIGINT, SIGBREAK and
// SIGTERM do.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      OnStopSignal(SIGINT);
      return TRUE;
    case CTRL_BREAK_EVENT:
      OnStopSignal(SIGBREAK);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends as soon as this returns: it waits instead, while
      // the run stops and the program ends (or the system's few seconds
      // run out).
      OnStopSignal(SIGTERM);
      ::Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}
#endif

}  // namespace

void CatchStopSignals() {
#ifdef _WIN32
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
#ifdef SIGPIPE
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnStopSignal);
#endif
#endif
}

int StopSignal() { return gStopSignal.load(std::memory_order_relaxed); }

void RequestStop(int signal) { gStopSignal.store(signal, std::memory_order_relaxed); }

std::string StopSignalName(int signal) {
  switch (signal) {
#ifdef _WIN32
    case SIGINT:
      return "SIGINT (Ctrl-C)";
    case SIGBREAK:
      return "SIGBREAK (Ctrl-Break)";
    case SIGTERM:
      return "SIGTERM (the console was closed)";
#else
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
#endif
#ifdef SIGHUP
    case SIGHUP:
      return "SIGHUP";
#endif
    default:
      return "signal " + std::to_string(signal);
  }
}

}  // namespace kalo
