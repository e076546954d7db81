// src/app/BusyDepth.h
//
// How deep a desktop is inside the operations the operator's presses start (Next, Back, the
// menu's Verify, a dialog's button). While one runs, the desktop's input gate drops the input
// meant for the main window and the Options windows, and a press that still gets there
// starts nothing. Scopes nest. A toolkit's gate derives from this and hears of every scope's
// end while still busy (ScopeEnding) and of the moment the last one has ended (Idle).
#pragma once

#include <functional>

namespace velunor {

class BusyDepth {
 public:
  virtual ~BusyDepth() = default;

  bool Busy() const { return depth_ > 0; }

  class Scope {
   public:
    explicit Scope(BusyDepth& busy) : busy_(busy) { ++busy_.depth_; }
    ~Scope() { busy_.Leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    BusyDepth& busy_;
  };

 protected:
  // A scope ends; `outermost` when it is the last one open.
  virtual void ScopeEnding(bool outermost) { (void)outermost; }
  // The last scope has ended: no operation runs any more.
  virtual void Idle() {}

 private:
  void Leave();

  int depth_ = 0;
};

// Runs `operation` inside a busy scope. False, and nothing run, when an operation runs
// already.
bool RunWhenIdle(BusyDepth& busy, const std::function<void()>& operation);

}  // namespace velunor
