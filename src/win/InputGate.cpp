#include "win/InputGate.h"

#include <algorithm>

namespace velunor::win {

namespace {

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK);
}

}  // namespace

void InputGate::ScopeEnding(bool) {
  // Input that arrived during the last stretch of the operation is dropped as well.
  DropGuardedInput();
}

void InputGate::Idle() {
  if (!quitRequested_) return;
  quitRequested_ = false;
  PostQuitMessage(quitCode_);
}

void InputGate::Guard(HWND window) {
  if (window != nullptr && !IsGuarded(window)) guarded_.push_back(window);
}

void InputGate::Unguard(HWND window) {
  guarded_.erase(std::remove(guarded_.begin(), guarded_.end(), window), guarded_.end());
}

bool InputGate::IsGuarded(HWND target) const {
  if (target == nullptr) return false;
  const HWND root = GetAncestor(target, GA_ROOT);
  return std::find(guarded_.begin(), guarded_.end(), root) != guarded_.end();
}

void InputGate::Dispatch(MSG& message) const {
  const HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
  if (root != nullptr && IsDialogMessageW(root, &message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void InputGate::DropGuardedInput() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
    if (IsGuarded(message.hwnd)) {
      ++dropped_;
      continue;
    }
    Dispatch(message);
  }
}

void InputGate::PumpMessages() {
  if (!Busy()) return;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The program ends once the operation is over (see Idle).
      quitRequested_ = true;
      quitCode_ = static_cast<int>(message.wParam);
      continue;
    }
    if (IsInput(message.message) && IsGuarded(message.hwnd)) {
      ++dropped_;
      continue;
    }
    Dispatch(message);
  }
  // What came in while the messages above ran is dropped too, before the wait goes on.
  DropGuardedInput();
}

}  // namespace velunor::win
