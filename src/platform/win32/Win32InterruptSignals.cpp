#include "platform/InterruptSignals.h"

#include <windows.h>

namespace velunor {

namespace {

// The POSIX numbers of the signals the console's events stand for.
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;

// The one object the handler reaches (the console's handlers are the process's).
std::atomic<InterruptSignals*> installed{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  int signal = 0;
  switch (event) {
    case CTRL_C_EVENT: signal = kSigInt; break;
    case CTRL_BREAK_EVENT: signal = kSigTerm; break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: signal = kSigHup; break;
    default: return FALSE;
  }
  InterruptSignals* signals = installed.load();
  if (signals == nullptr || !signals->Note(signal)) {
    ExitProcess(static_cast<UINT>(InterruptSignals::ExitStatus(signal)));
  }
  return TRUE;
}

}  // namespace

InterruptSignals::InterruptSignals() {
  installed.store(this);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptSignals::~InterruptSignals() {
  SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  installed.store(nullptr);
}

}  // namespace velunor
