#include "update/TransferProgram.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/Session.h"
#include "image/ProductionRecord.h"
#include "log/EventLog.h"
#include "log/LogKeys.h"
#include "log/Report.h"
#include "plc/BlockProtocol.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"
#include "update/ProgramPath.h"
#include "update/RunEnding.h"
#include "update/RunOutcome.h"
#include "update/VerifyAfterWrite.h"

namespace velunor {

namespace {

constexpr std::size_t kTailReadSize = 10;

// One block exchange; the answer lands at the start of ReplyBuffer. Returns its count;
// `answerSound` as PLCSession gives it.
int Exchange(Session& session, std::span<const std::uint8_t> payload,
             bool* answerSound = nullptr) {
  SessionState& state = session.state;
  const int count = PLCSession(session, state.link.portHandle.get(), payload.data(),
                               static_cast<int>(payload.size()), state.link.ReplyBuffer.data(),
                               static_cast<int>(state.link.ReplyBuffer.size()), answerSound);
  return count < 0 ? 0 : count;
}

void LogAnswer(Session& session, const char* key, int count) {
  LogEvent(session, EV_INFO, key,
           std::span<const std::uint8_t>(session.state.link.ReplyBuffer.data(),
                                         static_cast<std::size_t>(count)));
}

void ExchangeAndLog(Session& session, std::span<const std::uint8_t> payload, const char* key) {
  LogAnswer(session, key, Exchange(session, payload));
}

// The PLC's state at each point of the transfer, for a port that goes away there.
constexpr const char* kPlcRunsOld = "The PLC runs its old program.";
constexpr const char* kPlcStoppedOld = "The PLC is stopped and holds its old program.";
// The stop went out, but its answer did not come (or came damaged): the run did not see it stop.
constexpr const char* kPlcMaybeStoppedOld =
    "The stop was sent but not confirmed: the PLC may be stopped, and holds its old program. "
    "Run the update again.";
constexpr const char* kPlcMaybeStoppedUnsure =
    "The stop was not confirmed: the PLC may be stopped; it holds its old program, or the new "
    "one if the write reached it whole. Run the update again.";
constexpr const char* kPlcStartedUnchecked =
    "The PLC was started with the new program, which was not checked. Run the update again.";
constexpr const char* kPlcStoppedUnsure =
    "The PLC is stopped; it holds its old program, or the new one if the write reached it "
    "whole. Run the update again.";
constexpr const char* kPlcNewMaybeStopped =
    "The PLC holds the new program and may still be stopped: power-cycle the instrument.";
constexpr const char* kPlcRunsOtherProgram =
    "The PLC runs a program other than the one sent. Run the update again.";
constexpr const char* kPlcRunsUncheckedProgram =
    "The PLC runs the program written, but it could not be checked. Run the update again.";

// True when the port has gone: the run ends at once with the box and the record saying so
// and the state the PLC is left in. The port was open and the transfer under way, so this is
// a lost line, not a port that never opened: the PLC may be anywhere between its old
// program and the new one, as `plcState` says.
bool PortWentAway(Session& session, const char* plcState) {
  SessionState& state = session.state;
  if (!PortVanished(session)) return false;
  const std::string text = PortWentAwayText(state.link.portName);
  LogEvent(session, EV_ERROR, "COM port", text);
  LogEvent(session, EV_INFO, key::kMessage, text + ". " + plcState);
  NoteRunCause(state, text);
  state.record.runOutcome = outcome::kLineLost;
  state.record.plcState = plcState;
  session.desktop().MessageBox({text + ".\n" + plcState, kWriteErrorCaption, MbButtons::Ok,
                                MbIcon::Warning, MbOwner::None});
  return true;
}

// Every write attempt failed: the PLC keeps its old program, stopped when its stop was seen.
void EndWithWriteRefused(Session& session, bool stopConfirmed) {
  SessionState& state = session.state;
  session.desktop().MessageBox({std::string(kWriteErrorText) + "\n" + kStoppedOldProgramText,
                                kWriteErrorCaption, MbButtons::Ok, MbIcon::Warning,
                                MbOwner::None});
  LogEvent(session, EV_INFO, key::kMessage, kWriteErrorText);
  LogEvent(session, EV_INFO, key::kMessage, kWriteFailedStatusText);
  NoteRunCause(state, kWriteErrorText);
  state.record.runOutcome = outcome::kWriteError;
  state.record.plcState = stopConfirmed ? kPlcStoppedOld : kPlcMaybeStoppedOld;
  // The report says so under a name of its own: the instrument's record of the program it
  // holds stays as it was.
  LogEvent(session, EV_INFO, key::kReportMessage, kWriteFailedStatusText);
  LogEvent(session, EV_INFO, "@Program writes", kNoText, state.record.writeAttempts);
  LogEvent(session, EV_INFO, "@Operator", OperatorTimeText(session));
  const std::string serial = std::to_string(state.readings.serialNumber);
  WriteReport(session, "KVR_" + serial + "_not-written.htm",
              "Kivora " + serial + " Programming Report");
}

// What must be noted before the program goes out could not be: nothing is sent, and the PLC,
// already stopped, keeps its old program.
void EndWithNothingSent(Session& session, const std::string& problem, bool stopConfirmed) {
  SessionState& state = session.state;
  const std::string text = "The program was not sent: " + problem;
  const char* plcState = stopConfirmed ? kPlcStoppedOld : kPlcMaybeStoppedOld;
  LogEvent(session, EV_ERROR, "Program write", text);
  NoteRunCause(state, text);
  state.record.runOutcome = outcome::kNotComplete;
  state.record.plcState = plcState;
  session.desktop().MessageBox({text + ".\n" + plcState, kWriteErrorCaption, MbButtons::Ok,
                                MbIcon::Warning, MbOwner::None});
}

// What the run saw of the PLC when a signal cut its line, by how far the transfer had come:
// stopped only where the stop's answer came, the new program only where its write went.
const char* SeenPlcState(TransferStage stage, bool stopConfirmed) {
  switch (stage) {
    case TransferStage::NotBegun:
    case TransferStage::Begun: return kPlcRunsOld;
    case TransferStage::StopSent: return kPlcMaybeStoppedOld;
    case TransferStage::PlcStopped: return stopConfirmed ? kPlcStoppedOld : kPlcMaybeStoppedOld;
    case TransferStage::WriteSent: return stopConfirmed ? kPlcStoppedUnsure : kPlcMaybeStoppedUnsure;
    case TransferStage::ProgramWritten: return kPlcNewMaybeStopped;
    case TransferStage::PlcStarted: return kPlcStartedUnchecked;
  }
  return kPlcRunsOld;
}

// However the transfer returns, a run a signal cut says of the PLC what it saw.
class SeenWhenCut {
 public:
  SeenWhenCut(Session& session, const bool& stopConfirmed)
      : session_(session), stopConfirmed_(stopConfirmed) {}
  ~SeenWhenCut() {
    if (!session_.Interrupted()) return;
    SessionState& state = session_.state;
    state.record.plcState = SeenPlcState(state.record.transferStage, stopConfirmed_);
  }
  SeenWhenCut(const SeenWhenCut&) = delete;
  SeenWhenCut& operator=(const SeenWhenCut&) = delete;

 private:
  Session& session_;
  const bool& stopConfirmed_;
};

// With the verify after write on, the PLC that passed the final test is ready only when it
// holds the program sent; true when it does (or no verify was asked for). A PLC that holds
// something else, or whose program cannot be read back soundly, ends the run as a failed
// write: the box, the status line, the report and the run record name the differing ranges.
bool WrittenProgramHeld(Session& session) {
  SessionState& state = session.state;
  if (!state.options.verifyAfter) return true;
  std::string text;
  const WriteCheck check = VerifyAfterWrite(session, text);
  LogEvent(session, check == WriteCheck::Same ? EV_INFO : EV_ERROR, "@Verify after write",
           state.record.verifyAfter);
  if (check == WriteCheck::Same || session.Interrupted()) return check == WriteCheck::Same;
  const char* plcState = check == WriteCheck::Differs ? kPlcRunsOtherProgram : kPlcRunsUncheckedProgram;
  NoteRunCause(state, text);
  state.record.runOutcome = outcome::kWriteError;
  state.record.plcState = plcState;
  // The box first: the status line after it repeats nothing the box said.
  session.desktop().MessageBox({std::string(kWriteErrorText) + "\n" + text + ".\n" + plcState,
                                kWriteErrorCaption, MbButtons::Ok, MbIcon::Warning, MbOwner::None});
  LogEvent(session, EV_INFO, key::kReportMessage, text);
  return false;
}

}  // namespace

void TransferProgram(Session& session) {
  SessionState& state = session.state;
  Desktop& desktop = session.desktop();
  static constexpr std::uint8_t kFirst[] = {0x53, 0x01};
  static constexpr std::uint8_t kStop[] = {0x00, 0x00};
  static constexpr std::uint8_t kStatus[] = {0x35};
  static constexpr std::uint8_t kStart[] = {0x00, 0x01};

  LogEvent(session, EV_INFO, key::kTitle, "Update in progress...");
  LogEvent(session, EV_INFO, key::kMessage,
           "Updating " + std::to_string(state.readings.serialNumber) + " firmware...");
  state.record.writeAttempts = 0;
  bool stopConfirmed = false;
  const SeenWhenCut seen(session, stopConfirmed);
  // Each stage is noted only for what went out: a cut line sends nothing more.
  if (!session.Interrupted()) state.record.transferStage = TransferStage::Begun;
  ExchangeAndLog(session, kFirst, kBlockResultKey);
  if (PortWentAway(session, kPlcRunsOld)) return;
  session.clock.Sleep(500);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 2);

  LogEvent(session, EV_INFO, key::kMessage, "Stopping PLC...");
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.RepaintMainWindow();
  if (!session.Interrupted()) state.record.transferStage = TransferStage::StopSent;
  bool stopSound = false;
  const int stopAnswer = Exchange(session, kStop, &stopSound);
  LogAnswer(session, kBlockResultKey, stopAnswer);
  // Stopped is what the run saw only when the PLC's answer to the stop came whole.
  stopConfirmed = stopSound && stopAnswer > 0 && !session.Interrupted();
  if (PortWentAway(session, stopConfirmed ? kPlcStoppedOld : kPlcMaybeStoppedOld)) {
    desktop.SetCursor(previous);
    return;
  }
  if (stopConfirmed) state.record.transferStage = TransferStage::PlcStopped;
  session.clock.Sleep(1000);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);
  ExchangeAndLog(session, kStatus, kBlockResultKey);
  if (PortWentAway(session, stopConfirmed ? kPlcStoppedOld : kPlcMaybeStoppedOld)) {
    desktop.SetCursor(previous);
    return;
  }
  session.clock.Sleep(500);

  LogEvent(session, EV_INFO, key::kMessage, "Programming PLC...");
  const std::size_t frameLength = static_cast<std::size_t>(state.image.codByteCount) + 5;
  // The frame is copied: the answer is received into ReplyBuffer, not into the image.
  const std::vector<std::uint8_t> frame(
      state.image.ProgramImage.begin(),
      state.image.ProgramImage.begin() + static_cast<std::ptrdiff_t>(
                                       std::min(frameLength, state.image.ProgramImage.size())));
  // The PLC keeps its old program whenever it refuses an image, so a refused or unsoundly
  // confirmed write is safe to send again: the same image, the PLC still stopped.
  const int attempts = state.options.repeatExchanges ? 1 + kWriteRepeats : 1;
  bool accepted = false;
  // Whatever must be noted before a program goes out is noted before its first byte.
  if (!session.Interrupted()) {
    std::string problem;
    if (session.beforeProgramSent && !session.beforeProgramSent(problem)) {
      EndWithNothingSent(session, problem, stopConfirmed);
      desktop.SetCursor(previous);
      return;
    }
    state.record.transferStage = TransferStage::WriteSent;
  }
  for (int attempt = 1; attempt <= attempts && !accepted; ++attempt) {
    // A run a signal ends sends nothing more.
    if (attempt > 1 && session.Interrupted()) break;
    if (attempt > 1) {
      LogEvent(session, EV_INFO, "Program write",
               "attempt " + std::to_string(attempt) + " of " + std::to_string(attempts));
      session.clock.Sleep(500);
    }
    state.record.writeAttempts = attempt;
    bool answerSound = false;
    const int written = Exchange(session, frame, &answerSound);
    // Line noise can turn a refusal into 30 00: only an answer whose every packet passed
    // the header and check-byte tests confirms the write.
    accepted = answerSound && written == 2 && state.link.ReplyBuffer[0] == 0x30 &&
               state.link.ReplyBuffer[1] == 0x00;
    const char* notConfirmed = stopConfirmed ? kPlcStoppedUnsure : kPlcMaybeStoppedUnsure;
    if (PortWentAway(session, accepted ? kPlcNewMaybeStopped : notConfirmed)) {
      desktop.SetCursor(previous);
      return;
    }
    if (!accepted) {
      LogEvent(session, EV_WARNING, "Program write",
               "not confirmed (attempt " + std::to_string(attempt) + " of " +
                   std::to_string(attempts) + ")");
    }
  }
  desktop.SetCursor(previous);
  // A write a signal cut short was not refused: its answer was never read.
  if (!accepted && session.Interrupted()) return;
  if (!accepted) {
    EndWithWriteRefused(session, stopConfirmed);
    return;
  }

  state.record.transferStage = TransferStage::ProgramWritten;
  LogEvent(session, EV_INFO, key::kMessage, "Update complete. Starting PLC...");
  session.clock.Sleep(250);
  ExchangeAndLog(session, kStart, "Start PLC");
  if (PortWentAway(session, kPlcNewMaybeStopped)) return;
  if (!session.Interrupted()) state.record.transferStage = TransferStage::PlcStarted;
  LogEvent(session, EV_INFO, key::kMessage, "Update complete. Verifying state...");
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);
  session.clock.Sleep(1000);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 16);
  ExchangeAndLog(session, kStatus, "Start PLC");
  LogEvent(session, EV_INFO, key::kMessage, "PLC started. Closing session...");

  SerialPort* port = state.link.portHandle.get();
  WaitForByte(session, port, 100);
  const std::size_t tail =
      PortRead(port, std::span<std::uint8_t>(state.link.ReplyBuffer.data(), kTailReadSize));
  LogEvent(session, EV_RECEIVE, "Read 5", std::span<const std::uint8_t>(state.link.ReplyBuffer.data(), tail));
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);

  BreakPulse(session, port, 500, 500, 500);
  SendCr(session);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);
  session.clock.Sleep(1000);
  SendCq(session);
  session.clock.Sleep(500);
  SendCr(session);
  session.clock.Sleep(500);
  SendJudgedCr(session);

  if (PortWentAway(session, kPlcNewMaybeStopped)) return;

  const bool finalTestPassed = FinalTestPassed(state);
  if (finalTestPassed) {
    session.clock.Sleep(150);
    SendCq(session);
  }
  // A PLC that holds other bytes than it was sent is no PLC ready with the new program: its
  // failed write has been said (WrittenProgramHeld) and the run ends as one.
  const bool ready = finalTestPassed && WrittenProgramHeld(session);
  if (ready) {
    state.record.updateSucceeded = true;
    state.record.runOutcome = outcome::kOk;
    LogEvent(session, EV_INFO, key::kReportMessage, "PLC programming complete. PLC Ready");
    if (state.record.writeAttempts > 1) {
      LogEvent(session, EV_INFO, "@Program writes", kNoText, state.record.writeAttempts);
    }
    LogEvent(session, EV_INFO, "@@Errors", kNoText, state.readings.errorCount);
    LogEvent(session, EV_INFO, "@Warnings", kNoText, state.readings.warningCount);
    LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 400);
  } else if (!finalTestPassed) {
    LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 400);
    LogEvent(session, EV_INFO, key::kMessage, "Update complete. PLC needs reboot");
    state.record.runOutcome = outcome::kNeedsReboot;
    NoteRunCause(state, kNoAnswerAfterStartText);
    desktop.MessageBox(
        {kPowerCycleText, kAppTitle, MbButtons::Ok, MbIcon::Information, MbOwner::None});
  }

  LogEvent(session, EV_INFO, "@Operator", OperatorTimeText(session));
  // The verify after write opens the port afresh: the handle is taken again.
  BreakPulse(session, state.link.portHandle.get(), 0, 500, 0);
  // The production record follows the PLC: only a PLC ready with this program makes this
  // run's files the instrument's record.
  CloseProductionRecord(session, state.record.updateSucceeded);
  CloseLogFile(session);
}

}  // namespace velunor
