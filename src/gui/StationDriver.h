// src/gui/StationDriver.h
//
// Drives a Station (launch/Station.h) from a StationWindow: Start takes the window's form as
// the batch's answers over the base setup (the root folder, the stop request, how a unit's
// line is made) and starts the units; Stop forwards to the station. The station's observer
// calls come from unit threads and from the thread that waits for the end: each is queued to
// the GUI thread (QMetaObject::invokeMethod), so the window is touched only there. A unit's
// question becomes a box of the window; its answer goes back to that unit alone, which waits
// for it while the others go on. Closing the window stops the units; the destructor waits for
// them.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "gui/StationWindow.h"
#include "launch/Station.h"
#include "launch/StationForm.h"

namespace velunor::gui {

class StationDriver : public QObject, private StationObserver {
  Q_OBJECT

 public:
  StationDriver(StationWindow& window, StationSetup base);
  ~StationDriver() override;

  bool Running() const { return running_; }
  bool Finished() const { return finished_; }

 public slots:
  void Start();
  void Stop();

 signals:
  void finished();   // the summary is shown

 private:
  void UnitChanged(const StationUnitView& unit) override;
  void Ask(const std::string& port, const MessageBoxRequest& request, StationAnswer answer) override;
  void Finished(const StationSummary& summary) override;
  void Join();

  QPointer<StationWindow> window_;
  StationSetup base_;
  std::unique_ptr<Station> station_;
  std::thread waiter_;
  // False once the station's units have ended: a question's box closed after that answers
  // nobody.
  std::shared_ptr<std::atomic<bool>> live_;
  bool running_ = false;
  bool finished_ = false;
};

}  // namespace velunor::gui
