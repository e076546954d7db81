// src/gui/QtDesktop.h
//
// The Desktop of the Qt front end: the main window's elements by control id, message boxes
// (QMessageBox with the request's icon and the buttons of its set, answered with their
// result codes; closing a box gives its close answer, core/MessageBoxAnswers.h), the modal
// dialogs 105 to 107 drawn by a ModelDialog, Qt's open-file dialog (a chosen file without
// an extension gets the default one, a folder keeps its name), the wait cursor, and "open"
// of a document with the desktop's default application.
#pragma once

#include <QtCore/QPointer>

#include <vector>

#include "core/Desktop.h"
#include "gui/GuiFonts.h"
#include "gui/Wording.h"

class QWidget;

namespace velunor::gui {

class InputGate;
class MainWindow;
class ModelDialog;

class QtDesktop final : public Desktop {
 public:
  QtDesktop(MainWindow& window, const GuiFonts& fonts, InputGate& gate, Wording wording);

  int MessageBox(const MessageBoxRequest& request) override;
  int RunModalDialog(DialogModel& dialog) override;
  OpenFileResult OpenFile(const OpenFileRequest& request) override;

  void SetElementText(int controlId, std::string_view text) override;
  void ShowElement(int controlId, bool shown) override;
  void EnableElement(int controlId, bool enabled) override;
  void SetProgressRange(int low, int high) override;
  void SetProgressPosition(int position) override;

  void ClearPortList() override;
  int AddPortListItem(std::string_view item) override;
  void SelectPortListItem(int index) override;
  void SetPortBoxText(std::string_view text) override;
  std::string PortBoxText() override;
  std::vector<std::string> PortListItems() override;

  void SetWindowTitle(std::string_view title) override;
  void ShowMainWindow(bool shown) override;
  void RepaintMainWindow() override;
  CursorKind SetCursor(CursorKind cursor) override;
  void OpenDocument(const std::string& path) override;

  // The modal dialog open at the time (the owner of a box owned by "the dialog"), or null.
  ModelDialog* OpenDialog() const;

 private:
  QWidget* Owner(MbOwner owner) const;

  MainWindow& window_;
  const GuiFonts& fonts_;
  InputGate& gate_;
  Wording wording_;
  std::vector<QPointer<ModelDialog>> dialogs_;   // the modal dialogs open, innermost last
  CursorKind cursor_ = CursorKind::Normal;
};

}  // namespace velunor::gui
