#include "update/EditParameters.h"

#include "core/ControlIds.h"
#include "core/Session.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/StatusTexts.h"

namespace velunor {

namespace {

// The status line while the operator edits the parameters in dialog 107.
constexpr const char* kEditingStatus = "KVR Parameters Editing";

}  // namespace

bool EditParameters(Session& session) {
  LogEvent(session, EV_INFO, key::kMessage, kEditingStatus);
  Desktop& desktop = session.desktop();
  desktop.ShowMainWindow(false);
  if (RunDialog(session, kParamDialogTemplate) == kParamNextId) {
    desktop.ShowMainWindow(true);
    desktop.RepaintMainWindow();
    return true;
  }
  // The front ends have no last-error code of their own to give.
  LogEvent(session, EV_RECEIVE, "GetLastError", kNoText, 0);
  LogEvent(session, EV_INFO, key::kMessage, kStoppedByUserText);
  return false;
}

}  // namespace velunor
