#include "update/TransferProgram.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/PlcFamily.h"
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

// One block exchange; the answer lands at the start of ReplyBuffer. Returns its count;
// `answerSound` as PLCSession gives it.
int Exchange(Session& session, std::span<const std::uint8_t> payload,
             bool* answerSound = nullptr, ExchangeDetail* detail = nullptr) {
  SessionState& state = session.state;
  const int count = PLCSession(session, state.link.portHandle.get(), payload.data(),
                               static_cast<int>(payload.size()), state.link.ReplyBuffer.data(),
                               static_cast<int>(state.link.ReplyBuffer.size()), answerSound,
                               detail);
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

std::string AttemptText(int attempt, int attempts) {
  return std::to_string(attempt) + " of " + std::to_string(attempts);
}

// A block command the run relies on (the stop, the start, the status after the start): it is
// confirmed when the PLC took the block: it acknowledged the ENQ and the packet (it
// acknowledges only a packet that came whole and right) and turned the line round after
// the EOT, all undamaged. Its answer cannot tell: the PLC answers a block that never
// reached it alike. An unconfirmed command is sent again, within the bound of the run's
// repeats: stopping a stopped PLC or starting a running one is harmless. True when
// confirmed.
bool ConfirmedExchange(Session& session, std::span<const std::uint8_t> payload,
                       const char* answerKey, const char* what) {
  SessionState& state = session.state;
  const int attempts = state.options.repeatExchanges ? 1 + kCommandRepeats : 1;
  for (int attempt = 1; attempt <= attempts; ++attempt) {
    if (attempt > 1) {
      if (session.Interrupted()) break;
      LogEvent(session, EV_INFO, what, "attempt " + AttemptText(attempt, attempts));
    }
    ExchangeDetail detail;
    const int count = Exchange(session, payload, nullptr, &detail);
    LogAnswer(session, answerKey, count);
    if (detail.blockTaken) return true;
    LogEvent(session, EV_WARNING, what, "not confirmed (attempt " + AttemptText(attempt, attempts) + ")");
    if (PortVanished(session) || LineGivenUp(session)) break;
  }
  return false;
}

// The PLC's state at each point of the transfer, for a port that goes away there.
constexpr const char* kPlcRunsOld = "The PLC runs its old program.";
constexpr const char* kPlcStoppedOld = "The PLC is stopped and holds its old program.";
constexpr const char* kPlcStoppedUnsure =
    "The PLC is stopped; it holds its old program, or the new one if the write reached it "
    "whole. Run the update again.";
constexpr const char* kPlcNewMaybeStopped =
    "The PLC holds the new program and may still be stopped: power-cycle the instrument.";
constexpr const char* kPlcRunsOtherProgram =
    "The PLC runs a program other than the one sent. Run the update again.";
constexpr const char* kPlcRunsUncheckedProgram =
    "The PLC runs the program written, but it could not be checked. Run the update again.";
constexpr const char* kPlcMaybeStoppedOld = "The PLC may be stopped; it holds its old program.";
constexpr const char* kPlcMaybeStoppedUnsure =
    "The PLC may be stopped; it holds its old program, or the new one if the write reached it "
    "whole. Run the update again.";
constexpr const char* kPlcNewStartUnconfirmed =
    "The new program was written; the PLC may be stopped. Power-cycle the instrument, then "
    "check with Verify that it holds the new program.";
constexpr const char* kStartUnconfirmedText = "the PLC's start was not confirmed";

constexpr const char* kPlcStartedUnchecked =
    "The PLC was started with the new program, which was not checked. Run the update again.";

const char* StoppedOld(const SessionState& state) {
  return state.record.stopConfirmed ? kPlcStoppedOld : kPlcMaybeStoppedOld;
}

// What the run saw of the PLC when a signal cut its line, by how far the transfer had come:
// stopped only where the stop was confirmed, the new program only where its write went;
// nothing to add once the update was complete and recorded (the signal cut only the closing).
const char* SeenPlcState(const SessionState& state) {
  const bool stopped = state.record.stopConfirmed;
  switch (state.record.transferStage) {
    case TransferStage::NotBegun:
    case TransferStage::Begun: return kPlcRunsOld;
    case TransferStage::StopSent:
    case TransferStage::PlcStopped: return StoppedOld(state);
    case TransferStage::WriteSent: return stopped ? kPlcStoppedUnsure : kPlcMaybeStoppedUnsure;
    case TransferStage::ProgramWritten: return kPlcNewMaybeStopped;
    case TransferStage::PlcStarted: return kPlcStartedUnchecked;
    case TransferStage::Recorded: return nullptr;
  }
  return kPlcRunsOld;
}

// However the transfer returns, a run a signal cut says of the PLC what it saw.
class SeenWhenCut {
 public:
  explicit SeenWhenCut(Session& session) : session_(session) {}
  ~SeenWhenCut() {
    if (!session_.Interrupted()) return;
    if (const char* seen = SeenPlcState(session_.state)) session_.state.record.plcState = seen;
  }
  SeenWhenCut(const SeenWhenCut&) = delete;
  SeenWhenCut& operator=(const SeenWhenCut&) = delete;

 private:
  Session& session_;
};

// True when the line has been given up (plc/BlockProtocol.h): the run ends at once. Before the
// write was confirmed it ends without communication; after it, the new program is in and
// the PLC may be stopped, which only a power cycle settles.
bool LineWasGivenUp(Session& session, const char* plcState, bool programWritten) {
  SessionState& state = session.state;
  if (!LineGivenUp(session)) return false;
  const std::string& text = state.link.lineLostText;
  LogEvent(session, EV_INFO, key::kMessage, text);
  NoteRunCause(state, text);
  state.record.runOutcome = programWritten ? outcome::kNeedsReboot : outcome::kNoCommunication;
  state.record.plcState = plcState;
  session.desktop().MessageBox({text + ".\n" + plcState, kWriteErrorCaption, MbButtons::Ok,
                                MbIcon::Warning, MbOwner::None});
  LogEvent(session, EV_INFO, key::kReportMessage, text);
  LogEvent(session, EV_INFO, "@Operator", OperatorTimeText(session));
  if (programWritten) {
    // As a PLC that did not answer after its start: the record stays pending.
    CloseProductionRecord(session, false);
    CloseLogFile(session);
  } else {
    // As a refused write: the instrument's record of its program stays as it was.
    const std::string serial = std::to_string(state.readings.serialNumber);
    WriteReport(session, "KVR_" + serial + "_not-written.htm",
                "Kivora " + serial + " Programming Report");
  }
  return true;
}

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

// Every write attempt failed: the PLC keeps its old program, stopped if its stop was confirmed.
void EndWithWriteRefused(Session& session) {
  SessionState& state = session.state;
  const bool stopped = state.record.stopConfirmed;
  session.desktop().MessageBox(
      {std::string(kWriteErrorText) + "\n" + (stopped ? kStoppedOldProgramText : kMaybeStoppedOldProgramText),
       kWriteErrorCaption, MbButtons::Ok, MbIcon::Warning, MbOwner::None});
  LogEvent(session, EV_INFO, key::kMessage, kWriteErrorText);
  LogEvent(session, EV_INFO, key::kMessage, stopped ? kWriteFailedStatusText : kWriteFailedMaybeStoppedText);
  NoteRunCause(state, "Error during writing program to PLC (" +
                         WriteAttemptsText(state.record.writeAttempts) + ")");
  state.record.runOutcome = outcome::kWriteError;
  state.record.plcState = StoppedOld(state);
  // The report says so under a name of its own: the instrument's record of the program it
  // holds stays as it was.
  LogEvent(session, EV_INFO, key::kReportMessage, stopped ? kWriteFailedStatusText : kWriteFailedMaybeStoppedText);
  LogEvent(session, EV_INFO, "@Program writes", kNoText, state.record.writeAttempts);
  if (!state.image.pendingCodPath.empty()) {
    LogEvent(session, EV_INFO, std::string("@") + kCodSavedAsKey, state.image.pendingCodPath);
  }
  LogEvent(session, EV_INFO, "@Operator", OperatorTimeText(session));
  const std::string serial = std::to_string(state.readings.serialNumber);
  WriteReport(session, "KVR_" + serial + "_not-written.htm",
              "Kivora " + serial + " Programming Report");
}

// What must be noted before the program goes out could not be: nothing is sent, and the PLC
// keeps its old program.
void EndWithNothingSent(Session& session, const std::string& problem) {
  SessionState& state = session.state;
  const std::string text = "The program was not sent: " + problem;
  LogEvent(session, EV_ERROR, "Program write", text);
  NoteRunCause(state, text);
  state.record.runOutcome = outcome::kNotComplete;
  state.record.plcState = StoppedOld(state);
  session.desktop().MessageBox({text + ".\n" + StoppedOld(state), kWriteErrorCaption, MbButtons::Ok,
                                MbIcon::Warning, MbOwner::None});
}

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

// The family's way back to the text commands after the start; the bar moves once the
// first text command of it has gone out.
void RunRestartSequence(Session& session) {
  SerialPort* port = session.state.link.portHandle.get();
  bool textSent = false;
  std::uint32_t lastPauseMs = 0;
  for (const RestartStep& step : kHostPlc.restart) {
    switch (step.action) {
      case RestartAction::Break:
        BreakPulse(session, port, step.pulse.beforeMs, step.pulse.heldMs, step.pulse.afterMs);
        break;
      case RestartAction::Cr:
        SendCr(session);
        break;
      case RestartAction::Cq:
        SendCq(session);
        break;
      case RestartAction::JudgedCr:
        // Its reply decides the final test: one that does not pass is asked again after the
        // same pause as before it.
        JudgedCrPasses(session, lastPauseMs, FinalTestPassed);
        break;
      case RestartAction::Pause:
        session.clock.Sleep(step.pauseMs);
        lastPauseMs = step.pauseMs;
        break;
    }
    if (!textSent && step.action != RestartAction::Break && step.action != RestartAction::Pause) {
      textSent = true;
      LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);
    }
  }
}

}  // namespace

std::string WriteAttemptsText(int attempts) {
  return std::to_string(attempts) + (attempts == 1 ? " write attempt was made" : " write attempts were made");
}

void TransferProgram(Session& session) {
  SessionState& state = session.state;
  Desktop& desktop = session.desktop();
  const std::span<const std::uint8_t> openSession = kHostPlc.open.Payload();
  const std::span<const std::uint8_t> stopPlc = kHostPlc.stop.Payload();
  const std::span<const std::uint8_t> askStatus = kHostPlc.status.Payload();
  const std::span<const std::uint8_t> startPlc = kHostPlc.start.Payload();

  LogEvent(session, EV_INFO, key::kTitle, "Update in progress...");
  LogEvent(session, EV_INFO, key::kMessage,
           "Updating " + std::to_string(state.readings.serialNumber) + " firmware...");
  state.record.writeAttempts = 0;
  state.record.stopConfirmed = false;
  const SeenWhenCut seen(session);
  // Each stage is noted only for what went out: a cut line sends nothing more.
  if (!session.Interrupted()) state.record.transferStage = TransferStage::Begun;
  ExchangeAndLog(session, openSession, kBlockResultKey);
  if (PortWentAway(session, kPlcRunsOld)) return;
  if (LineWasGivenUp(session, kPlcRunsOld, false)) return;
  session.clock.Sleep(500);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 2);

  LogEvent(session, EV_INFO, key::kMessage, "Stopping PLC...");
  const CursorKind previous = desktop.SetCursor(CursorKind::Wait);
  desktop.RepaintMainWindow();
  if (!session.Interrupted()) state.record.transferStage = TransferStage::StopSent;
  state.record.stopConfirmed = ConfirmedExchange(session, stopPlc, kBlockResultKey, "PLC stop");
  if (PortWentAway(session, StoppedOld(state)) || LineWasGivenUp(session, StoppedOld(state), false)) {
    desktop.SetCursor(previous);
    return;
  }
  if (!session.Interrupted() && state.record.stopConfirmed) state.record.transferStage = TransferStage::PlcStopped;
  session.clock.Sleep(1000);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);
  ExchangeAndLog(session, askStatus, kBlockResultKey);
  if (PortWentAway(session, StoppedOld(state)) || LineWasGivenUp(session, StoppedOld(state), false)) {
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
  const int attempts = state.options.repeatExchanges ? WriteAttemptsOf(state.options) : 1;
  bool accepted = false;
  // Whatever must be noted before a program goes out is noted before its first byte.
  if (!session.Interrupted()) {
    std::string problem;
    if (session.beforeProgramSent && !session.beforeProgramSent(problem)) {
      EndWithNothingSent(session, problem);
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
    accepted = answerSound && written == 2 &&
               state.link.ReplyBuffer[0] == kHostPlc.writeAccepted[0] &&
               state.link.ReplyBuffer[1] == kHostPlc.writeAccepted[1];
    const char* notConfirmed = state.record.stopConfirmed ? kPlcStoppedUnsure : kPlcMaybeStoppedUnsure;
    if (PortWentAway(session, accepted ? kPlcNewMaybeStopped : notConfirmed)) {
      desktop.SetCursor(previous);
      return;
    }
    if (!accepted && LineWasGivenUp(session, kPlcMaybeStoppedUnsure, false)) {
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
    EndWithWriteRefused(session);
    return;
  }

  state.record.transferStage = TransferStage::ProgramWritten;
  LogEvent(session, EV_INFO, key::kMessage, "Update complete. Starting PLC...");
  session.clock.Sleep(250);
  bool startConfirmed = ConfirmedExchange(session, startPlc, "Start PLC", "PLC start");
  if (PortWentAway(session, kPlcNewMaybeStopped)) return;
  if (LineWasGivenUp(session, kPlcNewStartUnconfirmed, true)) return;
  if (!session.Interrupted()) state.record.transferStage = TransferStage::PlcStarted;
  LogEvent(session, EV_INFO, key::kMessage, "Update complete. Verifying state...");
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);
  session.clock.Sleep(1000);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 16);
  // The status after the start carries no running state of its own (the PLC answers it
  // alike stopped or running); a PLC that does not take it soundly has not shown that it
  // came through its start.
  startConfirmed = ConfirmedExchange(session, askStatus, "Start PLC", "PLC status") && startConfirmed;
  if (PortWentAway(session, kPlcNewMaybeStopped)) return;
  if (LineWasGivenUp(session, kPlcNewStartUnconfirmed, true)) return;
  LogEvent(session, EV_INFO, key::kMessage, "PLC started. Closing session...");

  SerialPort* port = state.link.portHandle.get();
  WaitForByte(session, port, kHostPlc.restartTailWaitMs);
  const std::size_t tail = PortRead(
      port, std::span<std::uint8_t>(state.link.ReplyBuffer.data(), kHostPlc.restartTailBytes));
  LogEvent(session, EV_RECEIVE, "Read 5", std::span<const std::uint8_t>(state.link.ReplyBuffer.data(), tail));
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 4);

  RunRestartSequence(session);

  if (PortWentAway(session, kPlcNewMaybeStopped)) return;

  const bool finalTestPassed = FinalTestPassed(state) && startConfirmed;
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
  } else if (!startConfirmed) {
    // The final greeting is answered alike by a stopped and a running PLC: a start that was
    // never confirmed leaves the PLC perhaps stopped, whatever the greeting said.
    LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 400);
    LogEvent(session, EV_INFO, key::kReportMessage, kPlcNewStartUnconfirmed);
    LogEvent(session, EV_INFO, key::kMessage, "Update complete. PLC needs reboot");
    state.record.runOutcome = outcome::kNeedsReboot;
    state.record.plcState = kPlcNewStartUnconfirmed;
    NoteRunCause(state, kStartUnconfirmedText);
    desktop.MessageBox({"The PLC's start was not confirmed.\n" + std::string(kPlcNewStartUnconfirmed),
                        kAppTitle, MbButtons::Ok, MbIcon::Warning, MbOwner::None});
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
  const LineBreak& closing = kHostPlc.closingBreak;
  BreakPulse(session, state.link.portHandle.get(), closing.beforeMs, closing.heldMs, closing.afterMs);
  // The production record follows the PLC: only a PLC ready with this program makes this
  // run's files the instrument's record.
  CloseProductionRecord(session, state.record.updateSucceeded);
  if (state.record.updateSucceeded) state.record.transferStage = TransferStage::Recorded;
  CloseLogFile(session);
}

}  // namespace velunor
