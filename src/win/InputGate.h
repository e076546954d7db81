// src/win/InputGate.h
//
// While a long operation runs inside a button handler (the preparation, the transfer, the
// service download), every wait of the core pumps the thread's messages (PumpMessages), so
// the windows repaint and the progress bar moves. Mouse and key messages meant for the main
// window or an Options window during that time are removed from the queue and dropped, not
// held back: a click on Next made while the preparation runs must never start the transfer
// afterwards. Message boxes and the modal dialogs an operation opens are other windows and
// take input as usual. Busy scopes (BusyDepth::Scope) nest; the program's quit that comes
// during one waits until the last has ended.
#pragma once

#include <windows.h>

#include <vector>

#include "app/BusyDepth.h"

namespace velunor::win {

class InputGate : public BusyDepth {
 public:
  void Guard(HWND window);
  void Unguard(HWND window);

  int DroppedMessages() const { return dropped_; }

  // While busy: dispatches the pending messages, the guarded windows' input dropped.
  // Outside a busy scope it does nothing (the message loop runs then).
  void PumpMessages();

  // Hands a message to the dialog it belongs to (Tab, Enter, Esc) or dispatches it.
  void Dispatch(MSG& message) const;

 protected:
  void ScopeEnding(bool outermost) override;
  void Idle() override;

 private:
  bool IsGuarded(HWND target) const;
  void DropGuardedInput();

  std::vector<HWND> guarded_;
  int dropped_ = 0;
  bool quitRequested_ = false;
  int quitCode_ = 0;
};

}  // namespace velunor::win
