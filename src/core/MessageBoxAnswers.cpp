#include "core/MessageBoxAnswers.h"

#include <algorithm>

#include "core/DialogTemplates.h"

namespace velunor {

namespace {

constexpr BoxButton kOk[] = {{kIdOk, "ok", kOkText}};
constexpr BoxButton kOkCancel[] = {{kIdOk, "ok", kOkText}, {kIdCancel, "cancel", kCancelText}};
constexpr BoxButton kYesNo[] = {{kIdYes, "yes", "&Yes"}, {kIdNo, "no", "&No"}};
constexpr BoxButton kYesNoCancel[] = {
    {kIdYes, "yes", "&Yes"}, {kIdNo, "no", "&No"}, {kIdCancel, "cancel", kCancelText}};
constexpr BoxButton kAbortRetryIgnore[] = {
    {kIdAbort, "abort", "&Abort"}, {kIdRetry, "retry", "&Retry"}, {kIdIgnore, "ignore", "&Ignore"}};

bool Offers(std::span<const BoxButton> buttons, int result) {
  return std::any_of(buttons.begin(), buttons.end(),
                     [result](const BoxButton& b) { return b.result == result; });
}

}  // namespace

// The spans view constant arrays that last for the whole program, so a caller may keep one.
std::span<const BoxButton> ButtonsOf(MbButtons buttons) {
  switch (buttons) {
    case MbButtons::Ok: return kOk;
    case MbButtons::OkCancel: return kOkCancel;
    case MbButtons::YesNo: return kYesNo;
    case MbButtons::YesNoCancel: return kYesNoCancel;
    case MbButtons::AbortRetryIgnore: return kAbortRetryIgnore;
  }
  // Reached only by a value outside the enumerators; it is then treated as an OK-only box.
  return kOk;
}

int SafeAnswer(const MessageBoxRequest& request) {
  const auto buttons = ButtonsOf(request.buttons);
  // A safe answer naming a button the box lacks is ignored, so the result is always one of the
  // buttons shown.
  if (request.safeAnswer && Offers(buttons, *request.safeAnswer)) return *request.safeAnswer;
  for (int preferred : {kIdCancel, kIdNo, kIdAbort}) {
    if (Offers(buttons, preferred)) return preferred;
  }
  return kIdOk;
}

int GoOnAnswer(const MessageBoxRequest& request) {
  const auto buttons = ButtonsOf(request.buttons);
  const int safe = SafeAnswer(request);
  if (request.operatorOnly) return safe;
  for (int preferred : {kIdOk, kIdYes, kIdNo, kIdRetry}) {
    if (preferred != safe && Offers(buttons, preferred)) return preferred;
  }
  return safe;
}

int DefaultAnswer(const MessageBoxRequest& request) {
  return request.operatorOnly ? SafeAnswer(request) : ButtonsOf(request.buttons).front().result;
}

int CloseAnswer(MbButtons buttons) {
  const auto offered = ButtonsOf(buttons);
  if (Offers(offered, kIdCancel)) return kIdCancel;
  if (offered.size() == 1 && offered.front().result == kIdOk) return kIdOk;
  return 0;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  if (extension.empty() || path.empty() || path.back() == '/') return path;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "/a.b/x" the dot is at 2 and the name
  // starts at 5, so the name counts as having none.
  const bool hasDot = dot != std::string::npos && dot >= nameStart;
  if (hasDot && dot + 1 < path.size()) return path;   // it has an extension
  return path + (hasDot ? "" : ".") + extension;
}

}  // namespace velunor
