/*
 * Builds the run and the window around it, then hands control to the message loop and turns the
 * outcome into an exit status.
 */
#include "win/DesktopWizard.h"

#include <windows.h>

#include <memory>
#include <string>

#include "app/ExitStatus.h"
#include "core/Session.h"
#include "launch/Run.h"
#include "win/InputGate.h"
#include "win/WinApp.h"

namespace velunor::win {

int RunDesktopWizard(const WinOptions& options, const std::function<void(WinApp&)>& started) {
  // Declared before the run because the pump holds a reference to it, so the gate is destroyed
  // last.
  InputGate gate;
  RunSetup setup = SetupFromOptions(options);
  setup.pump = [&gate] { gate.PumpMessages(); };
  // Copied now, as setup is moved away before the error text needs the path.
  const std::string capturePath = setup.capturePath;
  std::string captureError;
  const std::unique_ptr<Run> run = Run::Open(std::move(setup), captureError);
  if (!run) {
    const std::string text = "Cannot write the capture " + capturePath + ": " + captureError;
    MessageBoxA(nullptr, text.c_str(), kAppTitle, MB_OK | MB_ICONERROR);
    return 2;
  }
  WinApp wizard(run->session(), gate);
  wizard.Start();
  if (options.port) run->session().desktop().SetPortBoxText(*options.port);
  if (started) started(wizard);
  // A loop that failed is not complete; else the program ends as the last run did.
  if (wizard.Run() != 0) return kExitNotComplete;
  // The run is closed first but still exists, so its state can be read for the status.
  run->Close();
  return ExitStatusOfLastRun(run->session().state);
}

}  // namespace velunor::win
