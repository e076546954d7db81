#include "platform/InterruptSignals.h"

#include <signal.h>
#include <unistd.h>

namespace velunor {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one object the handler reaches (a signal's disposition is the process's).
std::atomic<InterruptSignals*> installed{nullptr};

void OnStopSignal(int signal) {
  InterruptSignals* signals = installed.load();
  if (signals == nullptr || !signals->Note(signal)) _exit(InterruptSignals::ExitStatus(signal));
}

void SetHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;   // no SA_RESTART: a blocking read of the terminal ends
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

InterruptSignals::InterruptSignals() {
  installed.store(this);
  SetHandler(OnStopSignal);
}

InterruptSignals::~InterruptSignals() {
  SetHandler(SIG_DFL);
  installed.store(nullptr);
}

}  // namespace velunor
