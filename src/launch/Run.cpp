#include "launch/Run.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/OptionsDialog.h"
#include "app/RunRecord.h"
#include "app/Wizard.h"
#include "app/WizardDialogs.h"
#include "core/TypedText.h"
#include "core/LineCapture.h"
#include "core/Session.h"
#include "launch/InterruptibleLine.h"
#include "log/EventLog.h"
#include "platform/CaptureFile.h"
#include "platform/NativePlatform.h"
#include "platform/NetworkPortOpener.h"

namespace velunor {

// In the order they are built; each one is built from those before it and outlives those
// after it, so the session closes its port while the capture still records.
struct Run::Parts {
  NativeClock realClock;
  std::optional<InterruptibleClock> interruptibleClock;
  std::optional<PumpingClock> pumpingClock;
  std::unique_ptr<SettingsStore> settings;
  NativePortOpener systemPorts;
  std::optional<NetworkPortOpener> networkPorts;   // network names first, then the system's
  std::optional<CaptureFile> captureFile;
  std::optional<CapturingPortOpener> capturingPorts;
  std::optional<InterruptiblePortOpener> interruptiblePorts;
  std::optional<PumpingPortOpener> pumpingPorts;
  NativeFileStore files;
  std::optional<Session> session;
  std::optional<WizardDialogs> dialogs;
};

RunSetup SetupFromOptions(const CommonOptions& options) {
  RunSetup setup;
  setup.capturePath = CapturePath(options, std::getenv("VELUNOR_CAPTURE"));
  setup.options = options.run;
  setup.echoLog = options.verbose;
  return setup;
}

std::unique_ptr<Run> Run::Open(RunSetup setup, std::string& captureError) {
  auto parts = std::make_unique<Parts>();
  Clock& lineClock = setup.line.clock ? *setup.line.clock : parts->realClock;
  Clock* clock = &lineClock;
  if (setup.stop) clock = &parts->interruptibleClock.emplace(*clock, *setup.stop);
  if (setup.pump) clock = &parts->pumpingClock.emplace(*clock, setup.pump);

  parts->settings = setup.settings ? std::move(setup.settings) : NativeSettingsStore();
  PortOpener* ports = setup.line.ports ? setup.line.ports
                                       : &parts->networkPorts.emplace(parts->systemPorts, parts->settings.get());
  if (!setup.capturePath.empty()) {
    parts->captureFile.emplace(setup.capturePath);
    if (!parts->captureFile->ok()) {
      captureError = parts->captureFile->error();
      return nullptr;
    }
    ports = &parts->capturingPorts.emplace(*ports, lineClock, *parts->captureFile);
  }
  if (setup.stop) {
    ports = &parts->interruptiblePorts.emplace(*ports, *parts->interruptibleClock, *setup.stop);
  }
  if (setup.pump) ports = &parts->pumpingPorts.emplace(*ports, *clock, setup.pump);
  if (setup.wrapPorts) ports = &setup.wrapPorts(*ports);

  Session& session =
      parts->session.emplace(*clock, *parts->settings, *ports, parts->files,
                             setup.platform ? std::move(*setup.platform) : NativePlatform());
  session.AttachDialogs(parts->dialogs.emplace(session));
  if (setup.stop) session.AttachStopRequest(*setup.stop);

  SessionState& state = session.state;
  state.options = std::move(setup.options);
  if (!setup.logFileName.empty()) state.report.logFileName = setup.logFileName;
  if (setup.echoLog) {
    session.logWatcher = [](const std::string& line) {
      std::fputs((TextToUtf8(line) + "\n").c_str(), stderr);
      std::fflush(stderr);
    };
  }
  const Platform& platform = session.platform;
  state.report.logRunHeader = LogRunHeader(platform.utcNow ? platform.utcNow() : UtcTime{},
                                           platform.commandLine.empty() ? "(command line unknown)"
                                                                        : platform.commandLine);
  TakeStoredChoices(session);
  return std::unique_ptr<Run>(new Run(std::move(parts)));
}

// parts_ is declared before session_ and so is initialised first; the parameter is already empty
// when session_ is set.
Run::Run(std::unique_ptr<Parts> parts) : parts_(std::move(parts)), session_(&*parts_->session) {}

Run::~Run() { Close(); }

void Run::Close() {
  if (closed_) return;
  closed_ = true;
  // The port goes first, so the line is free before the record is finished. The log file closes
  // last, because a line logged after CloseLogFile would open it again.
  session_->state.link.portHandle.reset();
  FinishOpenRun(*session_, kNotCompleteHeading);
  CloseLogFile(*session_);
}

}  // namespace velunor
