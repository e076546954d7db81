#include "gui/StationDriver.h"

#include <QtCore/QMetaObject>

#include <sstream>

#include "core/MessageBoxAnswers.h"
#include <utility>

namespace velunor::gui {

namespace {

// "2,1,,none": one entry a page, an empty place for a page kept as it is.
std::vector<std::string> ConfigPages(const std::string& text) {
  std::vector<std::string> pages;
  std::string page;
  std::istringstream in(text);
  while (std::getline(in, page, ',')) {
    const std::size_t first = page.find_first_not_of(' ');
    const std::size_t last = page.find_last_not_of(' ');
    pages.push_back(first == std::string::npos ? std::string() : page.substr(first, last - first + 1));
  }
  if (!text.empty() && text.back() == ',') pages.emplace_back();
  return pages;
}

// "3=120 DM22=7": the row (a number or a name) and its value; a word without '=' is passed
// on as a row with no value, which the parameter editor refuses as it would a typed one.
std::vector<std::pair<std::string, std::string>> Params(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> params;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    const std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      params.emplace_back(word, std::string());
    } else {
      params.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
  }
  return params;
}

}  // namespace

StationSetup SetupFromForm(const StationForm& form, StationSetup base) {
  base.ports = form.ports;
  base.production = form.production;
  StationAnswers& answers = base.answers;
  answers.codFile = form.codFile;
  if (!form.config.empty()) answers.configPages = ConfigPages(form.config);
  answers.params = Params(form.params);
  if (form.production) {
    answers.operatorName = form.operatorName;
    answers.customer = form.customer;
    answers.comment = form.comment;
    base.serials = form.serials;
  }
  return base;
}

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
