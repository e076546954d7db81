#include "app/ServiceDownload.h"

#include "core/ControlIds.h"
#include "core/Session.h"
#include "plc/ProgramReadBack.h"

namespace velunor {

bool RunServiceDownload(Session& session, const std::string& portName) {
  Desktop& desktop = session.desktop();
  SessionState& state = session.state;
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.SetProgressRange(0, 300);
  // The port page has no bar of its own: it is shown for the download's length.
  const bool barHidden = state.wizardState == WizardState::Port ||
                         state.wizardState == WizardState::Operator;
  if (barHidden) {
    desktop.SetProgressPosition(0);
    desktop.ShowElement(ctl::kProgressBar, true);
  }
  state.readingStep = false;
  state.portName = portName.substr(0, kPortNameCapacity);
  const bool written = DownloadProgram(session);
  if (barHidden) desktop.ShowElement(ctl::kProgressBar, false);
  desktop.SetCursor(previous);
  return written;
}

}  // namespace velunor
