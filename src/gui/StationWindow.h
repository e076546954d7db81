// src/gui/StationWindow.h
//
// The station window: the batch's answers typed once (ports, production, operator, COD file,
// configuration pages, parameters, customer, comment and, in production, the serial numbers
// as a range or a file), a row per port with its port and stable name, state, progress bar,
// serial and result, Start and Stop, and at the end the summary (duration, attempts and
// report per row, the verdict and where the station's HTML and CSV files are).
//
// The window only renders what it is given and reports presses; the station itself
// (launch/Station.h) is driven by a StationDriver (gui/StationDriver.h). Every member is
// called on the GUI thread. A unit's question opens as a box of its own, not modal, whose
// caption and text name the port, so the other rows go on and Stop stays reachable.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QWidget>

#include <functional>
#include <string>
#include <vector>

#include "core/Desktop.h"
#include "gui/Wording.h"
#include "launch/Station.h"
#include "launch/StationForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace velunor::gui {

class StationWindow : public QWidget {
  Q_OBJECT

 public:
  // The fields filled in from `start` (the ports, production mode, the operator); its texts
  // in the wording's language.
  StationWindow(const StationForm& start, Wording wording, QWidget* parent = nullptr);
  ~StationWindow() override;

  StationForm Form() const;

  // The rows, one per unit in the order of the ports, made afresh.
  void ShowUnits(const std::vector<StationUnitView>& units);
  // The row of that unit's port brought up to date.
  void ShowUnit(const StationUnitView& unit);
  void ShowSummary(const StationSummary& summary);
  void ShowProblem(const std::string& text);   // why the station did not start
  // Start and the form while nothing runs; Stop while the units run.
  void SetRunning(bool running);
  // A unit's question; `answer` is called once with the button's MbResult, or with the
  // box's safe answer (core/MessageBoxAnswers.h) when CloseQuestions closes the open ones.
  // The box has no close answer of its own: a unit's question is answered by a press.
  void Ask(const std::string& port, const MessageBoxRequest& request, std::function<void(int)> answer);
  void CloseQuestions();

  QPushButton* startButton() const { return start_; }
  QPushButton* stopButton() const { return stop_; }
  QTableWidget* table() const { return table_; }
  QLabel* summaryLabel() const { return summary_; }
  std::vector<QMessageBox*> OpenQuestions() const;

 signals:
  void startPressed();
  void stopPressed();
  void closing();   // the window is being closed: the driver stops the units

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Wording wording_;
  int RowOf(const std::string& port) const;
  void FillRow(int row, const StationUnitView& unit);
  void Answer(QMessageBox* box, int result);

  struct Question {
    QPointer<QMessageBox> box;
    std::function<void(int)> answer;
    int safeAnswer;
  };

  QPlainTextEdit* ports_ = nullptr;
  QCheckBox* production_ = nullptr;
  QLineEdit* operator_ = nullptr;
  QLineEdit* codFile_ = nullptr;
  QLineEdit* config_ = nullptr;
  QLineEdit* params_ = nullptr;
  QLineEdit* customer_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QLineEdit* serials_ = nullptr;
  QPushButton* browse_ = nullptr;
  QTableWidget* table_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  std::vector<std::string> rowPorts_;
  std::vector<Question> questions_;
};

}  // namespace velunor::gui
