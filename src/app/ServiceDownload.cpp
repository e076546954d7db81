#include "app/ServiceDownload.h"

#include "app/RunRecord.h"
#include "core/ControlIds.h"
#include "core/Session.h"
#include "update/RunOutcome.h"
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
  state.readBackLength = 0;
  BeginRun(session);
  const bool written = DownloadProgram(session);
  if (barHidden) desktop.ShowElement(ctl::kProgressBar, false);
  desktop.SetCursor(previous);
  const bool programCameBack = state.readBackLength > static_cast<std::size_t>(kReadBackFrameBytes);
  RunEnd end{kRunDownload, kOperationCompleteText, outcome::kOk, false};
  if (state.portHandle == nullptr) {
    end.heading = "Cannot Open " + state.portName + "!";
    end.outcome = outcome::kNoPort;
  } else if (!programCameBack) {
    end.heading = kNothingReceivedText;
    end.outcome = outcome::kNothingReceived;
  } else if (!written) {
    const bool whole = ReadBackAnswerWhole(
        std::span<const std::uint8_t>(state.ReadBackBuffer.data(), state.readBackLength));
    end.heading = whole ? kWriteFailedText : kDamagedProgramText;
    end.outcome = whole ? outcome::kSaveError : outcome::kDamagedAnswer;
  }
  FinishRun(session, end);
  return written;
}

}  // namespace velunor
