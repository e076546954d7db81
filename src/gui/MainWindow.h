// src/gui/MainWindow.h
//
// The wizard's main window, drawn from template 102 (core/DialogTemplates.h): every control
// at its template place converted from dialog units of the desktop font, with its template
// text, font and state at creation. Bottom left, where the buttons leave room, a menu button
// stands in for the system menu and offers its items (About, Options, Verify, Station); the
// window's context menu offers the same.
//
// The window only shows what it is told through its elements (by control id) and reports
// presses as signals; what a press does is decided elsewhere. Enter presses the default
// button (Next); Esc, Cancel and the close box close the window.
#pragma once

#include <QtWidgets/QDialog>

#include <map>

#include "core/DialogTemplates.h"
#include "gui/DialogUnits.h"
#include "gui/GuiFonts.h"
#include "gui/Wording.h"

class QComboBox;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace velunor::gui {

class MainWindow : public QDialog {
  Q_OBJECT

 public:
  explicit MainWindow(const GuiFonts& fonts, Wording wording, QWidget* parent = nullptr);

  QWidget* Element(int controlId) const;   // nullptr for an id the window does not have
  QComboBox* portBox() const { return portBox_; }
  QProgressBar* progressBar() const { return progress_; }
  QPlainTextEdit* changeListBox() const { return changeList_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* backButton() const { return back_; }
  QToolButton* menuButton() const { return menuButton_; }
  QMenu* windowMenu() const { return menu_; }
  QAction* aboutAction() const { return about_; }
  QAction* optionsAction() const { return options_; }

  // The window's own element operations.
  void SetElementText(int controlId, const QString& text);
  void CentreOnScreen();
  // The prompt keeps its place over the port box; without the box it may take the room
  // down to "View report" for a longer text.
  void FitPrompt();
  void FitStatusLine();

  // While an operation runs, Next, Back and Cancel show disabled (their presses are dropped anyway);
  // what the core asks of them meanwhile is kept and applied when the operation ends. Then
  // the keyboard focus goes to the port box when it shows (the port or operator name is
  // what is typed next), else to Next when the focus was lost.
  void SetOperationRunning(bool running);
  bool OperationRunning() const { return running_; }
  void EnableButton(int controlId, bool enabled);   // Next or Back, as the core asks

 signals:
  void nextPressed();
  void backPressed();
  void viewReportPressed();
  void aboutRequested();
  void optionsRequested();
  void verifyRequested();
  void restoreRequested();
  void stationRequested();
  void closed();   // Cancel, Esc or the close box: the program ends

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;   // Esc

 private:
  void MakeElement(const TemplateControl& control);
  void FitPortList();
  void GiveBackFocus();

  const GuiFonts& fonts_;
  Wording wording_;
  DialogUnits units_;
  std::map<int, QWidget*> elements_;
  QProgressBar* progress_ = nullptr;
  QPlainTextEdit* changeList_ = nullptr;
  QComboBox* portBox_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QToolButton* menuButton_ = nullptr;
  QMenu* menu_ = nullptr;
  QAction* about_ = nullptr;
  QAction* options_ = nullptr;
  bool running_ = false;
  bool nextWanted_ = true;
  bool backWanted_ = true;
};

}  // namespace velunor::gui
