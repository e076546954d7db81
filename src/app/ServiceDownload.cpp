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
  const bool written = DownloadProgram(session);
  desktop.SetCursor(previous);
  return written;
}

}  // namespace velunor
