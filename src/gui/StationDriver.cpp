#include "gui/StationDriver.h"

#include <QtCore/QMetaObject>


#include "core/MessageBoxAnswers.h"
#include <utility>

namespace velunor::gui {

StationDriver::StationDriver(StationWindow& window, StationSetup base)
    : QObject(&window), window_(&window), base_(std::move(base)) {
  connect(&window, &StationWindow::startPressed, this, &StationDriver::Start);
  connect(&window, &StationWindow::stopPressed, this, &StationDriver::Stop);
  connect(&window, &StationWindow::closing, this, &StationDriver::Stop);
}

StationDriver::~StationDriver() {
  if (station_) station_->Stop();
  Join();
}

void StationDriver::Join() {
  if (waiter_.joinable()) waiter_.join();
}

void StationDriver::Start() {
  if (running_ || !window_) return;
  Join();
  station_.reset();
  const StationSetup setup = SetupFromForm(window_->Form(), base_);
  if (setup.ports.empty()) {
    window_->ShowProblem("No port: name at least one port, one a line.");
    return;
  }
  std::vector<StationUnitView> rows;
  for (const std::string& port : setup.ports) {
    StationUnitView row;
    row.port = port;
    rows.push_back(row);
  }
  window_->ShowUnits(rows);
  station_ = std::make_unique<Station>(setup, static_cast<StationObserver&>(*this));
  std::string error;
  if (!station_->Start(error)) {
    station_.reset();
    window_->ShowProblem("The station did not start: " + error);
    return;
  }
  live_ = std::make_shared<std::atomic<bool>>(true);
  running_ = true;
  finished_ = false;
  window_->SetRunning(true);
  window_->ShowUnits(station_->Units());
  // Wait blocks until the last unit has ended; it runs beside the GUI thread, which stays
  // free to draw the rows and take the operator's answers meanwhile.
  waiter_ = std::thread([station = station_.get()] { station->Wait(); });
}

void StationDriver::Stop() {
  if (station_) station_->Stop();
}

void StationDriver::UnitChanged(const StationUnitView& unit) {
  QMetaObject::invokeMethod(this, [this, unit] {
    if (window_) window_->ShowUnit(unit);
  }, Qt::QueuedConnection);
}

void StationDriver::Ask(const std::string& port, const MessageBoxRequest& request, StationAnswer answer) {
  QMetaObject::invokeMethod(this, [this, port, request, answer = std::move(answer)] {
    const std::shared_ptr<std::atomic<bool>> live = live_;
    auto once = [live, answer](int result) {
      if (live && *live) answer(result);
    };
    if (window_) {
      window_->Ask(port, request, once);
    } else {
      once(SafeAnswer(request));
    }
  }, Qt::QueuedConnection);
}

void StationDriver::Finished(const StationSummary& summary) {
  QMetaObject::invokeMethod(this, [this, summary] {
    if (live_) *live_ = false;
    running_ = false;
    finished_ = true;
    if (window_) {
      window_->CloseQuestions();
      window_->SetRunning(false);
      window_->ShowSummary(summary);
    }
    emit finished();
  }, Qt::QueuedConnection);
}

}  // namespace velunor::gui
