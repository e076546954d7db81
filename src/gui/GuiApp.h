// src/gui/GuiApp.h
//
// The desktop wizard put together for one Session: the fonts, the input gate, the main
// window and the QtDesktop attached to the session. It forwards the window's presses to the
// core (Next and Back to the wizard's state machine, "View report" to the report path) and
// opens the About box and the modeless Options windows from the menu. Next, Back and the
// Options window's buttons run inside a busy scope of the gate, so the input meant for
// these windows while an operation runs is dropped. The menu's Station item opens the
// station window (gui/StationWindow.h), one at a time, with the offered ports filled in.
//
// The Session's clock and port opener should be a PumpingClock and PumpingPortOpener over
// the gate's PumpEvents, so that the window repaints during every wait:
//   InputGate gate;
//   PumpingClock clock(realClock, [&gate] { gate.PumpEvents(); });
//   PumpingPortOpener ports(realPorts, clock, [&gate] { gate.PumpEvents(); });
//   Session session(clock, settings, ports, files, PosixPlatform());
//   GuiApp app(session, gate);
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

#include "app/PumpingWaits.h"
#include "app/WizardPress.h"
#include "gui/GuiFonts.h"
#include "gui/InputGate.h"
#include "gui/StationWindow.h"
#include "launch/Station.h"

namespace velunor {
struct Session;
}

namespace velunor::gui {

class MainWindow;
class ModelDialog;
class QtDesktop;

class GuiApp : public QObject {
  Q_OBJECT

 public:
  // The session's desktop is set to this front end's; call Start to lay the window out. The
  // gate is the one whose pump the session's clock and port opener call.
  GuiApp(Session& session, InputGate& gate);
  ~GuiApp() override;

  // InitMainWindow, then the window shown centred on the screen.
  void Start();

  MainWindow& window() { return *window_; }
  QtDesktop& desktop() { return *desktop_; }
  InputGate& gate() { return gate_; }
  const GuiFonts& fonts() const { return fonts_; }
  Session& session() { return session_; }

  // The Options windows still open, the last opened last.
  std::vector<ModelDialog*> OptionsWindows() const;

  void PressNext();
  void PressBack();
  void OpenOptions();
  void PlaceClearOfProgress(QWidget* options);
  void ShowAbout();
  // The station window, opened (or raised when it is open) over `base`: the root folder,
  // the stop request and how a unit's line is made (StationDriver).
  StationWindow* OpenStation(StationSetup base);
  StationWindow* stationWindow() const { return station_.data(); }

 signals:
  void ended();   // the main window was closed: the program ends

 private:
  void RunWizardStep(WizardButton button);

  Session& session_;
  GuiFonts fonts_;
  InputGate& gate_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QtDesktop> desktop_;
  std::vector<QPointer<ModelDialog>> optionsWindows_;
  QPointer<StationWindow> station_;
};

}  // namespace velunor::gui
