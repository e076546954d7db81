#include "app/ServiceDownload.h"

#include <cstdint>
#include <string>

#include "app/RunRecord.h"
#include "core/ControlIds.h"
#include "core/Session.h"
#include "core/TypedText.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "plc/BlockProtocol.h"
#include "plc/ProgramReadBack.h"
#include "plc/SerialLink.h"
#include "image/BackupProof.h"
#include "update/ProgramBackup.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

// The bar of a download: full when the whole program has come back.
constexpr std::int32_t kDownloadProgressRange = 300;

// "No program received from the PLC!" (or another reason), the separator, "<path> was not
// changed."
std::string NotChangedText(const char* reason, const std::string& path, const char* separator) {
  return std::string(reason) + separator + path + " was not changed.";
}

// The level-0 event and the warning box of a download that leaves data.upd as it was.
DownloadResult TellNotChanged(Session& session, DownloadResult result, const char* reason,
                              const std::string& path) {
  LogEvent(session, EV_ERROR, "Download", NotChangedText(reason, path, " "));
  session.desktop().MessageBox({NotChangedText(reason, path, "\n"), kAppTitle, MbButtons::Ok,
                                MbIcon::Warning, MbOwner::MainWindow});
  return result;
}

// The run record's heading and word for each way a download ends.
RunEnd EndOf(const SessionState& state, DownloadResult result) {
  RunEnd end{kRunDownload, kOperationCompleteText, outcome::kOk, false};
  switch (result) {
    case DownloadResult::NoPort:
      end.heading = "Cannot Open " + state.link.portName + "!";
      end.outcome = outcome::kNoPort;
      break;
    case DownloadResult::NothingReceived:
      end.heading = kNothingReceivedText;
      end.outcome = outcome::kNothingReceived;
      break;
    case DownloadResult::Damaged:
      end.heading = kDamagedProgramText;
      end.outcome = outcome::kDamagedAnswer;
      break;
    case DownloadResult::WriteFailed:
      end.heading = kWriteFailedText;
      end.outcome = outcome::kSaveError;
      break;
    case DownloadResult::Written:
      break;
  }
  return end;
}

}  // namespace

DownloadResult DownloadToDataUpd(Session& session, const std::string& portName,
                                 const DownloadTarget& target) {
  const ReadBack read = ReadProgramBack(session, portName, kDownloadStatus, kDownloadProgressRange);
  if (read == ReadBack::NoPort) return DownloadResult::NoPort;

  // An empty, cut or damaged answer in place of the previous download would lose that
  // program, and "complete" would be untrue.
  const std::string path = target.path.empty() ? session.RootFile(kDataUpdName) : target.path;
  if (read != ReadBack::Whole && PortVanished(session)) {
    const std::string gone = PortWentAwayText(session.state.link.portName) + "!";
    return TellNotChanged(session, read == ReadBack::Damaged ? DownloadResult::Damaged
                                                             : DownloadResult::NothingReceived,
                          gone.c_str(), path);
  }
  // A line given up says why, with the delay it measured.
  if (read != ReadBack::Whole && LineGivenUp(session)) {
    const std::string lost = session.state.link.lineLostText + ".";
    NoteRunCause(session.state, session.state.link.lineLostText);
    return TellNotChanged(session, read == ReadBack::Damaged ? DownloadResult::Damaged
                                                             : DownloadResult::NothingReceived,
                          lost.c_str(), path);
  }
  if (read == ReadBack::NothingReceived) {
    return TellNotChanged(session, DownloadResult::NothingReceived, kNothingReceivedText, path);
  }
  if (read == ReadBack::Damaged) {
    return TellNotChanged(session, DownloadResult::Damaged, kDamagedProgramText, path);
  }
  const std::string bytes = CodFileOfReadBack(session.state);
  if (target.bytes != nullptr) {
    *target.bytes = bytes;
  } else if (target.path.empty()) {
    session.files.EnsureFolder(session.platform.rootFolder);
    // A download killed while it wrote leaves its temporary file; this one clears them away.
    session.files.RemoveStaleTemporaries(session.platform.rootFolder,
                                         [](std::string_view name) { return name == "data.upd"; });
  }
  if (target.bytes == nullptr && !session.files.ReplaceFile(path, bytes)) {
    LogEvent(session, EV_ERROR, "CreateFile", "INVALID_HANDLE_VALUE");
    return TellNotChanged(session, DownloadResult::WriteFailed, kWriteFailedText, path);
  }
  // A sound download can be restored as a backup is: its proof goes beside it.
  if (target.bytes == nullptr && session.state.link.readBackWhole) {
    std::string sha256;
    if (const Result proved = SaveProofBeside(session, path, bytes, -1, sha256); !proved) {
      LogEvent(session, EV_WARNING, "Proof", "cannot write " + ProofPathOf(path) + ": " + proved.reason());
    }
  }
  LogEvent(session, EV_INFO, "Writing COD file", kNoText,
           static_cast<int>(session.state.link.readBackLength) - kReadBackFrameBytes);
  session.desktop().MessageBox({std::string(kOperationCompleteText) + "\n" + path + kWrittenText,
                                kAppTitle, MbButtons::Ok, MbIcon::Information, MbOwner::MainWindow});
  LogEvent(session, EV_INFO, key::kMessage, "Download complete");
  return DownloadResult::Written;
}

bool RunServiceDownload(Session& session, const std::string& portName,
                        const DownloadTarget& target) {
  Desktop& desktop = session.desktop();
  SessionState& state = session.state;
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.SetProgressRange(0, kDownloadProgressRange);
  // The port page has no bar of its own: it is shown for the download's length.
  const bool barHidden = state.wizard.wizardState == WizardState::Port ||
                         state.wizard.wizardState == WizardState::Operator;
  if (barHidden) {
    desktop.SetProgressPosition(0);
    desktop.ShowElement(ctl::kProgressBar, true);
  }
  state.link.portName = FirstCharacters(portName, kPortNameCapacity);
  state.link.readBackLength = 0;
  BeginRun(session);
  const DownloadResult result = DownloadToDataUpd(session, state.link.portName, target);
  if (barHidden) desktop.ShowElement(ctl::kProgressBar, false);
  desktop.SetCursor(previous);
  FinishRun(session, EndOf(state, result));
  return result == DownloadResult::Written;
}

}  // namespace velunor
