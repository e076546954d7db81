// src/win/InputGate.h
//
// While a long operation runs inside a button handler (the preparation, the transfer, the
// service download), every wait of the core pumps the thread's messages (PumpMessages), so
// the windows repaint and the progress bar moves. Mouse and key messages meant for the main
// window or an Options window during that time are removed from the queue and dropped, not
// held back: a click on Next made while the preparation runs must never start the transfer
// afterwards. Message boxes and the modal dialogs an operation opens are other windows and
// take input as usual.
#pragma once

#include <windows.h>

#include <vector>

namespace velunor::win {

class InputGate {
 public:
  void Guard(HWND window);
  void Unguard(HWND window);

  bool Busy() const { return busyDepth_ > 0; }
  int DroppedMessages() const { return dropped_; }

  // While busy: dispatches the pending messages, the guarded windows' input dropped.
  // Outside a busy scope it does nothing (the message loop runs then).
  void PumpMessages();

  // Hands a message to the dialog it belongs to (Tab, Enter, Esc) or dispatches it.
  void Dispatch(MSG& message) const;

  class BusyScope {
   public:
    explicit BusyScope(InputGate& gate) : gate_(gate) { ++gate_.busyDepth_; }
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    InputGate& gate_;
  };

 private:
  bool IsGuarded(HWND target) const;
  void DropGuardedInput();

  std::vector<HWND> guarded_;
  int busyDepth_ = 0;
  int dropped_ = 0;
  bool quitRequested_ = false;
  int quitCode_ = 0;
};

}  // namespace velunor::win
