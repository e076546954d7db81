#include "app/ServiceDownload.h"

#include "core/Session.h"
#include "plc/ProgramReadBack.h"

namespace velunor {

bool RunServiceDownload(Session& session, const std::string& portName) {
  Desktop& desktop = session.desktop();
  SessionState& state = session.state;
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.SetProgressRange(0, 300);
  state.readingStep = false;
  state.portName = portName.substr(0, kPortNameCapacity);
  DownloadProgram(session);
  desktop.SetCursor(previous);
  const bool programCameBack = state.readBackLength > static_cast<std::size_t>(kReadBackFrameBytes);
  return state.portHandle != nullptr && programCameBack;
}

}  // namespace velunor
