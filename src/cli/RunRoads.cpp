#include "cli/RunRoads.h"

#include "app/BackupList.h"
#include "app/ExitStatus.h"
#include "app/Interruption.h"
#include "app/Restore.h"
#include "app/ServiceDownload.h"
#include "app/Verify.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "app/WizardRoad.h"
#include "cli/RunEndings.h"
#include "cli/TerminalDesktop.h"
#include "core/ControlIds.h"
#include "core/TypedText.h"
#include "core/Session.h"
#include "log/Settings.h"
#include "platform/InterruptSignals.h"
#include "update/RunOutcome.h"

namespace velunor::cli {

int RunDownload(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
                const CliOptions& options, std::ostream& programOut) {
  DownloadTarget target;
  std::string bytes;
  if (!options.downloadFile) {
    target.path = session.RootFile(kDataUpdName);
  } else if (*options.downloadFile == kStandardOutputName) {
    target.path = kStandardOutputText;
    target.bytes = &bytes;
  } else {
    target.path = *options.downloadFile;   // names go to the system as typed
  }
  const bool succeeded = RunServiceDownload(session, *options.port, target);
  if (succeeded && target.bytes != nullptr) programOut.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
  desktop.PrintVerdict(DownloadEndingLine(succeeded, target.path, ports.lastRefusal()), succeeded);
  return ExitStatusOf(session.state.record.recordedOutcome);
}

namespace {

// The port of the run: --port, else the port page's preselected entry; the box shows it.
std::string RunPort(TerminalDesktop& desktop, const CliOptions& options) {
  // A port name goes to the system as typed.
  const std::string port = options.port ? *options.port : desktop.PortBoxText();
  desktop.SetPortBoxText(port);
  desktop.Inform("Port: " + port);
  return port;
}

}  // namespace

int RunVerify(Session& session, TerminalDesktop& desktop, const CliOptions& options) {
  desktop.SetResultCaption(kVerifyCaption);
  const VerifyResult result = VerifyProgram(session, RunPort(desktop, options), *options.verify);
  const int status = VerifyExitStatus(result);
  desktop.PrintVerdict(VerifyEndingLine(result), status == kExitOk);
  return status;
}

int RunRestore(Session& session, TerminalDesktop& desktop, const CliOptions& options) {
  desktop.SetResultCaption(kRestoreCaption);
  const RestoreResult result = RestoreProgram(session, RunPort(desktop, options), *options.restore, options.force,
                                                options.answers.transfer);
  const int status = RestoreExitStatus(result);
  desktop.PrintVerdict(RestoreEndingLine(result), status == kExitOk);
  return status;
}

int RunWizard(Session& session, TerminalDesktop& desktop, const NotingPortOpener& ports,
              const CliOptions& options) {
  const SessionState& state = session.state;
  WizardRoad road;
  road.port = RunPort(desktop, options);
  road.operatorName = [&]() -> std::optional<std::string> {
    if (options.operatorName) return TextFromUtf8(*options.operatorName);
    std::string known;
    for (const auto& name : desktop.PortListItems()) known += (known.empty() ? "" : ", ") + name;
    if (!known.empty()) desktop.Inform("Known operators: " + known);
    // An empty line takes the name the page offers (the last operator).
    const std::string offered = desktop.PortBoxText();
    const auto typed = desktop.ReadAnswer("Operator name [" + offered + "]: ");
    if (!typed) return std::nullopt;
    return typed->empty() ? offered : *typed;
  };
  road.transfer = [&desktop] { return desktop.AskToTransfer(); };
  road.ended = [&](const WizardRoadEnd& how) {
    if (!how.cancelled && !state.report.reportPath.empty()) desktop.Inform("Report: " + state.report.reportPath);
    WizardEnd end;
    end.succeeded = how.succeeded;
    end.cancelled = how.cancelled;
    end.transferStarted = how.transferStarted;
    end.portRefusal = ports.lastRefusal();
    end.lastErrorBox = desktop.lastErrorBox();
    for (const std::string& line : RecordLines(state)) desktop.PrintError(line);
    desktop.PrintVerdict(WizardEndingLine(state, end),
                         end.succeeded || state.record.runOutcome == outcome::kAlreadyCurrent);
    if (state.wizard.wizardState == WizardState::Finished) desktop.Mute();   // Finish follows
  };
  const WizardRoadEnd end = DriveWizard(session, road);
  if (end.cancelled) return kExitCancelled;
  return end.succeeded ? kExitOk : kExitNotComplete;
}

int ListBackupsCli(Session& session, const CliOptions& options, std::ostream& out) {
  const int serial = options.backupsSerial ? std::stoi(*options.backupsSerial) : -1;
  const std::vector<BackupEntry> entries = ListBackups(session, serial);
  if (entries.empty()) out << "No backups in " << BackupsFolder(session, serial) << "\n";
  for (const BackupEntry& entry : entries) out << BackupLine(entry) << "\n";
  return kExitOk;
}

int ListPorts(TerminalDesktop& desktop, PortOpener& ports, std::ostream& out) {
  const std::vector<std::string> names = desktop.PortListItems();
  // A list holding just this text is a notice, not a port. The status line is preferred when it
  // begins with the same words, since it can go on with the reason.
  if (names.size() == 1 && names[0] == kNoFreePorts) {
    const std::string status = desktop.ElementText(ctl::kStatusLine);
    out << (status.starts_with(kNoFreePorts) ? status : names[0]) << "\n";
    return kExitOk;
  }
  for (const auto& name : names) {
    const std::string about = ports.Describe(name);
    out << name << (about.empty() ? "" : "\t" + about) << "\n";
  }
  return kExitOk;
}

int ProgramExitStatus(const SessionState& state, const TerminalDesktop& desktop, int roadStatus) {
  // The refusal is tested first because a refused answer also cancels its dialog, and the run may
  // then have recorded an outcome of its own.
  if (!desktop.refusedAnswer().empty()) return kExitUsage;
  const std::string& outcome = state.record.recordedOutcome;
  return outcome.empty() ? roadStatus : ExitStatusOf(outcome);
}

int EndProgram(const SessionState& state, TerminalDesktop& desktop, int roadStatus, int signal,
               const char* kind) {
  if (signal == 0 || SignalCutOnlyTheClosing(state)) {
    desktop.PrintWithheldVerdict();
    return ProgramExitStatus(state, desktop, roadStatus);
  }
  desktop.PrintLast(InterruptionLine(state, kind));
  return InterruptSignals::ExitStatus(signal);
}

void PrintRunRecord(const SessionState& state, const CliOptions& options, std::ostream& out,
                    std::ostream& errors) {
  if (!state.record.runRecordProblem.empty()) errors << "velunor-updater-cli: " << state.record.runRecordProblem << "\n";
  if (options.json && !state.record.runRecord.empty()) out << state.record.runRecord << "\n" << std::flush;
}

}  // namespace velunor::cli
