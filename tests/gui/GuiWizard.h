// tests/gui/GuiWizard.h
//
// The desktop wizard as the program builds it, on a simulated PLC: a PlcHarness (virtual
// clock, SimLink, PlcPeer, temporary root and program folders), the pumping clock and port
// opener over them, a Session of its own and the GuiApp with its real widgets. A test
// clicks the widgets and answers the modal windows through a ModalDriver, which plays the
// operator on each modal dialog or message box as it opens.
//
//   GuiWizard w;
//   w.PutAutostartCod(cod.Build());
//   w.driver.Expect("serial number", [](QWidget* modal) { ... click ... });
//   w.ClickNext();                  // returns when the preparation has run
//   EXPECT_EQ(w.Heading(), "Ready To Update PLC Program");
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "PlcHarness.h"
#include "app/PumpingWaits.h"
#include "app/WizardDialogs.h"
#include "core/Session.h"
#include "gui/GuiApp.h"
#include "gui/InputGate.h"

namespace velunor::gui {
class ModelDialog;
}

namespace velunor::test {

// Plays the operator on modal windows: each handler in the queue gets the next modal
// window that opens (a ModelDialog or a QMessageBox) and must answer it. A modal window
// with no handler left, or one that stays open after its handler, is closed after a while
// and recorded in `unexpected`.
class ModalDriver : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(QWidget* modal)>;

  ModalDriver();
  void Expect(std::string what, Handler handler);
  bool Done() const { return handlers_.empty(); }
  std::vector<std::string> handled;      // the `what` of each handler run, in order
  std::vector<std::string> unexpected;   // modal windows nobody answered (their title)
  std::vector<std::string> remaining() const;

 private:
  void Poll();

  std::deque<std::pair<std::string, Handler>> handlers_;
  struct Seen {
    QPointer<QWidget> window;   // null once that window is gone (the next may reuse its address)
    QElapsedTimer since;
  };
  std::vector<Seen> seen_;      // the modal windows met and still open, outermost first
};

struct GuiWizard {
  // The program as started in `language` (its texts; the records stay English).
  explicit GuiWizard(Language language = Language::English);
  ~GuiWizard();

  // The COD file beside the program, used outside production mode.
  void PutAutostartCod(const std::vector<std::uint8_t>& cod);
  // The default COD file of a serial number's model folder, used in production mode.
  void PutDefaultCod(std::int32_t serialNumber, const std::vector<std::uint8_t>& cod);

  void ClickNext();
  void ClickBack();
  void TickOption(int checkBoxId, bool on);   // through a new Options window and its OK

  std::string Heading();
  std::string Status();
  std::string Prompt();
  std::string NextCaption();
  bool Shown(int controlId);
  std::string Title();

  // Saves the widget as <build>/screenshots/<name>.png.
  static void Snap(QWidget* widget, const std::string& name);

  PlcHarness plc;
  gui::InputGate gate;
  PumpingClock clock;
  PumpingPortOpener ports;
  Session session;
  WizardDialogs dialogs{session};
  gui::GuiApp app;
  ModalDriver driver;
};

// Helpers for handlers.
gui::ModelDialog* AsDialog(QWidget* modal, int templateId);   // fails the test when not
void Click(QWidget* widget);
void TypeInto(QWidget* edit, const std::string& text);        // replaces the edit's text
std::string BoxText(QWidget* modal);                          // a message box's text
void ClickBoxButton(QWidget* modal, int standardButton);      // QMessageBox::StandardButton

}  // namespace velunor::test
