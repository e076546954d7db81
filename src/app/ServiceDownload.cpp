#include "app/ServiceDownload.h"

#include "app/RunRecord.h"
#include "core/Session.h"
#include "update/RunOutcome.h"
#include "plc/ProgramReadBack.h"

namespace velunor {

bool RunServiceDownload(Session& session, const std::string& portName) {
  Desktop& desktop = session.desktop();
  SessionState& state = session.state;
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.SetProgressRange(0, 300);
  state.readingStep = false;
  state.portName = portName.substr(0, kPortNameCapacity);
  state.readBackLength = 0;
  BeginRun(session);
  DownloadProgram(session);
  desktop.SetCursor(previous);
  const bool opened = state.portHandle != nullptr;
  const bool programCameBack = state.readBackLength > static_cast<std::size_t>(kReadBackFrameBytes);
  RunEnd end{kRunDownload, "Operation complete!", outcome::kOk, false};
  if (!opened) {
    end.heading = "Cannot Open " + state.portName + "!";
    end.outcome = outcome::kNoPort;
  } else if (!programCameBack) {
    end.heading = kNothingReceivedText;
    end.outcome = outcome::kNothingReceived;
  }
  FinishRun(session, end);
  return opened && programCameBack;
}

}  // namespace velunor
