#include "update/IdentifyAndRead.h"

#include <cstdint>
#include <string>

#include "core/ControlIds.h"
#include "core/PlcFamily.h"
#include "core/Session.h"
#include "core/Version.h"
#include "log/EventLog.h"
#include "log/Format.h"
#include "log/LogKeys.h"
#include "log/Settings.h"
#include "log/StatusTexts.h"
#include "plc/BlockProtocol.h"
#include "plc/ProgramReadBack.h"
#include "plc/SerialLink.h"
#include "plc/TextCommands.h"
#include "update/IdentifyPlc.h"
#include "update/ProgramPath.h"
#include "update/RunOutcome.h"

namespace velunor {

namespace {

constexpr std::int32_t kHighestSerial = 9999;

// The tail follows a space: an empty one leaves the text ending in that space, and one beginning
// with a line break puts the question on its own line.
std::string NoCommunicationText(const SessionState& state, const char* tail) {
  return "No communication with PLC on " + state.link.portName + " " + tail;
}

// "&1. Kivora 40" is written as "   Kivora 40".
std::string ReportOptionText(const std::string& text) {
  // A text of three characters or fewer has no option text behind a prefix and is returned
  // unchanged; this also keeps substr(3) within range.
  if (text.size() <= 3) return text;
  return "   " + text.substr(3);
}

void LogReportHeader(Session& session) {
  SessionState& state = session.state;
  // Results of an earlier run are cleared before the first possible early return, so a cancelled
  // preparation cannot show them as its own.
  state.report.ReportBody.clear();
  state.record.updateSucceeded = false;
  state.image.paramCount = 0;

  const std::string& programPath = session.platform.programPath;
  SplitProgramPath(session);
  LogEvent(session, EV_INFO, "@@Utilty", programPath);
  state.image.autostartPath = AutostartPathFor(ProgramPathInFolder(session));
  LogEvent(session, EV_INFO, "@Ver", GetVersionString());
  LogEvent(session, EV_INFO, key::kReportComment, OperatorTimeText(session));
}

// The configuration wizard of production mode; false when it was cancelled or closed.
bool RunConfiguration(Session& session) {
  SessionState& state = session.state;
  // With assignSerial set, IdentifyAndRead does not accept the PLC's number by itself, so a
  // production run goes through the serial number dialog.
  state.options.assignSerial = true;
  state.options.overwriteSettings = true;
  ResetConfigPages(state);
  // The main window stays hidden when this returns; IdentifyAndRead shows it again once the wizard
  // is confirmed.
  session.desktop().ShowMainWindow(false);
  return RunDialog(session, kConfigDialogTemplate) != kConfigEndCancel;
}

void LogConfigurationSummary(Session& session) {
  LogEvent(session, EV_INFO, key::kReportHeader3, "Kivora Configuration");
  LogEvent(session, EV_INFO, key::kReportTag, kConfigTableTag);
  for (const ConfigPage& page : session.state.wizard.ConfigPages) {
    LogEvent(session, EV_INFO, key::kReportRow, "");
    if (page.kind == OneOf) {
      // A page without a valid selection still gets its row and end-row events, but no cells.
      if (page.selected >= 0 && page.selected < static_cast<int>(page.items.size())) {
        LogEvent(session, EV_INFO, key::kReportCell, page.title);
        LogEvent(session, EV_INFO, key::kReportCell,
                 ReportOptionText(page.items[page.selected].text));
      }
    } else {
      for (const ConfigItem& item : page.items) {
        // The page value is a bit mask: with value 5, items valued 1 and 4 are listed and an item
        // valued 2 is not. The value -1 has every bit set and would match each nonzero item, so it
        // is excluded explicitly.
        if (item.text.empty() || page.value == -1 || (page.value & item.value) == 0) continue;
        LogEvent(session, EV_INFO, key::kReportCell, page.title);
        LogEvent(session, EV_INFO, key::kReportCell, ReportOptionText(item.text));
      }
    }
    LogEvent(session, EV_INFO, key::kReportEndRow, "");
  }
}

// Asks whether to abort after a reading that met errors or warnings; true to go on.
bool AskAfterReading(Session& session, const std::string& counts) {
  const SessionState& state = session.state;
  const char* question = nullptr;
  // Errors take precedence: with both kinds counted, only the error question is asked. The counts
  // serve as the box's caption.
  if (state.readings.errorCount != 0) {
    question = kErrorsQuestion;
  } else if (state.readings.warningCount != 0) {
    question = kWarningsQuestion;
  } else {
    return true;
  }
  // Yes aborts; a box nobody answers takes it.
  MessageBoxRequest box{question, counts, MbButtons::YesNo, MbIcon::None, MbOwner::MainWindow};
  box.safeAnswer = kIdYes;
  const int answer = session.desktop().MessageBox(box);
  if (answer == kIdYes) {
    LogEvent(session, EV_RECEIVE, kUserAbortText, kNoText);
    return false;
  }
  return true;
}

// A number the PLC holds that names an instrument: one the preparation would take as its
// serial number (1 to 9999), not a placeholder.
bool IsRealSerial(std::int32_t serial) {
  return serial >= 1 && serial <= kHighestSerial && serial != kPlaceholderSerial5555 &&
         serial != kPlaceholderSerial5999;
}

// Whether to use a typed serial number that contradicts the one the PLC holds; No, the safe
// answer, shows the dialog again.
bool ConfirmTypedSerial(Session& session, std::int32_t plcSerial, std::int32_t typed) {
  // Without a real number in the PLC there is nothing to contradict: after a failed read (-1) the
  // typed number is taken unasked, while 1200 in the PLC against a typed 1201 brings up the
  // question.
  if (!IsRealSerial(plcSerial) || typed == plcSerial) return true;
  MessageBoxRequest box{Format(kSerialContradictsFormat, plcSerial, typed), kAppTitle,
                        MbButtons::YesNo, MbIcon::Question, MbOwner::MainWindow};
  box.safeAnswer = kIdNo;
  const int answer = session.desktop().MessageBox(box);
  LogEvent(session, EV_INFO, "S/N contradicts PLC. User choice ", kNoText, answer);
  return answer == kIdYes;
}

// A port that went away during the reading ends the preparation at once; nothing has been
// written, so the PLC runs its old program.
bool EndedByVanishedPort(Session& session) {
  SessionState& state = session.state;
  // Failed reads only yield -1 or a missing reply, so the port itself is asked here. This must run
  // after a batch of reads and before its values are used.
  if (!PortVanished(session)) return false;
  const std::string text = PortWentAwayText(state.link.portName);
  LogEvent(session, EV_ERROR, "COM port", text);
  LogEvent(session, EV_INFO, key::kMessage, text + ". The PLC runs its old program.");
  NoteRunCause(state, text);
  session.desktop().MessageBox({text + ".\nThe PLC runs its old program.", kAppTitle,
                                MbButtons::Ok, MbIcon::Error, MbOwner::MainWindow});
  state.record.runOutcome = outcome::kNoPort;
  state.record.plcState = "The PLC runs its old program.";
  return true;
}

// A line given up during the reading (plc/BlockProtocol.h) ends the preparation at once with
// the reason, which names the delay measured; nothing has been written.
bool EndedByLostLine(Session& session) {
  SessionState& state = session.state;
  if (!LineGivenUp(session)) return false;
  const std::string& text = state.link.lineLostText;
  LogEvent(session, EV_INFO, key::kMessage, text);
  NoteRunCause(state, text);
  session.desktop().MessageBox({text + ".\nThe PLC runs its old program.", kAppTitle,
                                MbButtons::Ok, MbIcon::Error, MbOwner::MainWindow});
  state.record.runOutcome = outcome::kNoCommunication;
  return true;
}

// Takes the serial number from the dialog; false when the operator did not confirm it.
bool AskSerialNumber(Session& session) {
  // Logged on both ways into the dialog: a number outside the accepted range, and assignSerial.
  LogEvent(session, EV_WARNING, "S/N", "Cannot read serial number");
  Desktop& desktop = session.desktop();
  // Kept from before the loop, and the reading is overwritten only after confirmation, so each
  // round compares the typed number with the one the PLC gave.
  const std::int32_t plcSerial = session.state.readings.serialNumber;
  for (;;) {
    desktop.ShowMainWindow(false);
    const int result = RunDialog(session, kSerialDialogTemplate);
    desktop.ShowMainWindow(true);
    desktop.RepaintMainWindow();
    if (result != kSerialNextId) {
      LogEvent(session, EV_INFO, key::kMessage, kUserAbortText);
      return false;
    }
    if (ConfirmTypedSerial(session, plcSerial, session.state.wizard.enteredSerial)) break;
  }
  session.state.readings.serialNumber = session.state.wizard.enteredSerial;
  return true;
}

// Step 1 of 2, between the greetings: the PLC's current program, as a safety check, and
// the question after a reading that met errors or warnings; false ends the preparation.
bool ReadStepOne(Session& session) {
  SessionState& state = session.state;
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 2);
  state.link.readBackWhole = false;
  if (!state.options.productionMode) ReadProgramBack(session, state.link.portName, kReadingStepStatus);
  if (!state.options.productionMode && !state.link.readBackWhole &&
      state.readings.errorCount == 0 && state.readings.warningCount == 0) {
    // A read-back that ended cleanly without a whole program is still a failed reading.
    LogEvent(session, EV_ERROR, "Read PLC program", kNoWholeProgramText);
  }
  if (EndedByVanishedPort(session) || EndedByLostLine(session)) return false;
  LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 0);

  const std::string counts =
      Format("%d Errors, %d Warnings", state.readings.errorCount, state.readings.warningCount);
  LogEvent(session, EV_INFO, key::kMessage, counts);
  if (!state.options.productionMode) session.clock.Sleep(1000);
  if (!AskAfterReading(session, counts)) return false;

  LogEvent(session, EV_INFO, key::kMessage, "Starting step 2/2...");
  return true;
}

// A PLC silent at the second greeting: only Ignore goes on.
bool IgnoreSilentAgain(Session& session) {
  const int answer = session.desktop().MessageBox(
      {NoCommunicationText(session.state, "\nAbort programming?"), kAppTitle,
       MbButtons::AbortRetryIgnore, MbIcon::Warning, MbOwner::MainWindow});
  return answer == kIdIgnore;
}

}  // namespace

bool IdentifyAndRead(Session& session) {
  SessionState& state = session.state;
  Desktop& desktop = session.desktop();

  LogReportHeader(session);

  if (state.options.productionMode && !RunConfiguration(session)) return false;

  desktop.ShowMainWindow(true);
  desktop.RepaintMainWindow();
  LogConfigurationSummary(session);
  LogEvent(session, EV_INFO, key::kSetProgress, kNoText, 0);
  LogEvent(session, EV_INFO, " ", " ");

  // Opening, the first greeting, step 1 of 2 between the greetings, the serial number.
  ClearRunReadings(state);
  IdentifyRoad road;
  road.showProgress = true;
  road.betweenGreetings = [&session] { return ReadStepOne(session); };
  road.goOnWhenSilentAgain = [&session] { return IgnoreSilentAgain(session); };
  const PlcIdentity identity = IdentifyPlc(session, road);
  switch (identity.end) {
    case IdentifyEnd::NoPort:
      state.record.runOutcome = outcome::kNoPort;
      return false;
    case IdentifyEnd::Silent:
      NoteRunCause(state, NoCommunicationText(state, ""));
      desktop.MessageBox({NoCommunicationText(state, ""), kAppTitle, MbButtons::Ok,
                          MbIcon::Error, MbOwner::MainWindow});
      state.record.runOutcome = outcome::kNoCommunication;
      return false;
    case IdentifyEnd::SilentAgain:
      NoteRunCause(state, NoCommunicationText(state, ""));
      state.record.runOutcome = outcome::kNoCommunication;
      return false;
    case IdentifyEnd::Stopped:
    case IdentifyEnd::Greeted:
      return false;
    case IdentifyEnd::Identified:
      break;
  }
  state.readings.serialNumber = identity.serialNumber;
  const auto unsignedSerial = static_cast<std::uint32_t>(state.readings.serialNumber);
  const bool accepted = unsignedSerial >= 1 && unsignedSerial <= kHighestSerial && !state.options.assignSerial;
  if (!accepted && !AskSerialNumber(session)) return false;
  LogEvent(session, EV_RECEIVE, "S/N", kNoText, state.readings.serialNumber);
  session.clock.Sleep(50);

  // Parameters.
  state.readings.carriedDms = InitialCarriedDms();
  for (DmValue& entry : state.readings.carriedDms) {
    entry.value = ReadDM(session, entry.dm);
    LogEvent(session, EV_INFO, key::kProgress, kNoText, 1);
  }
  state.readings.plcWord3000 = ReadDM(session, kHostPlc.relayWord3000Dm);
  state.readings.plcWord3100 = ReadRelayWord(session);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 1);
  state.readings.t48Preset = ReadT48(session);
  if (EndedByVanishedPort(session)) return false;

  session.clock.Sleep(50);
  SendCq(session);
  LogEvent(session, EV_INFO, key::kProgress, kNoText, 2);
  return true;
}

}  // namespace velunor
