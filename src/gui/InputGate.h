// src/gui/InputGate.h
//
// While a long operation runs inside a button handler (the preparation, the transfer, the
// service download), the window must keep repainting, so every wait of the core pumps the
// event queue (PumpEvents). Input meant for the main window or an Options window during
// that time is dropped, not held back: a click on Next made while the preparation runs must
// never start the transfer afterwards. Modal dialogs and message boxes opened by the
// operation are other windows and take input as usual.
//
// One gate per application object, installed as its event filter. Its busy scopes
// (BusyDepth::Scope) nest.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

#include "app/BusyDepth.h"

namespace velunor::gui {

class InputGate : public QObject, public BusyDepth {
  Q_OBJECT

 public:
  explicit InputGate(QObject* parent = nullptr);
  ~InputGate() override;

  // The windows whose input is dropped while busy.
  void Guard(QWidget* window);

  int DroppedEvents() const { return dropped_; }

  // While busy: lets queued events run (paints, layout, timers) with the guarded windows'
  // input dropped. Outside a busy scope it does nothing.
  void PumpEvents();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void ScopeEnding(bool outermost) override;

 private:
  bool IsGuarded(QObject* receiver) const;

  std::vector<QPointer<QWidget>> guarded_;
  int dropped_ = 0;
};

}  // namespace velunor::gui
