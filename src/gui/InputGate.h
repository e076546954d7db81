// src/gui/InputGate.h
//
// While a long operation runs inside a button handler (the preparation, the transfer, the
// service download), the window must keep repainting, so every wait of the core pumps the
// event queue (PumpEvents). Input meant for the main window or an Options window during
// that time is dropped, not held back: a click on Next made while the preparation runs must
// never start the transfer afterwards. Modal dialogs and message boxes opened by the
// operation are other windows and take input as usual.
//
// One gate per application object, installed as its event filter. Busy scopes nest.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

namespace velunor::gui {

class InputGate : public QObject {
  Q_OBJECT

 public:
  explicit InputGate(QObject* parent = nullptr);
  ~InputGate() override;

  // The windows whose input is dropped while busy.
  void Guard(QWidget* window);

  bool Busy() const { return busyDepth_ > 0; }
  int DroppedEvents() const { return dropped_; }

  // While busy: lets queued events run (paints, layout, timers) with the guarded windows'
  // input dropped. Outside a busy scope it does nothing.
  void PumpEvents();

  class BusyScope {
   public:
    explicit BusyScope(InputGate& gate) : gate_(gate) { ++gate_.busyDepth_; }
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    InputGate& gate_;
  };

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool IsGuarded(QObject* receiver) const;

  std::vector<QPointer<QWidget>> guarded_;
  int busyDepth_ = 0;
  int dropped_ = 0;
};

}  // namespace velunor::gui
