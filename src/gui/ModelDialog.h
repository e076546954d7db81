// src/gui/ModelDialog.h
//
// A ModelDialog draws one of the dialog templates 104 to 107 (core/DialogTemplates.h) from
// the core's DialogModel: it lays the template's controls out in dialog units, shows for
// each control with an id what the model says (text, visible, enabled, ticked, step-heading
// font), adds the controls the model makes at run time at their pixel places, and passes
// the operator's actions back: a press goes through DrawnDialog (the typed texts and ticks
// into the model, then Command with the button's id; Enter presses the default button, Esc
// presses Cancel, kDialogCancelId), the title bar's close box calls Close. When the model
// has ended, the window closes and finished(Result()) is emitted. It decides nothing itself.
#pragma once

#include <QtWidgets/QDialog>

#include <map>
#include <memory>
#include <vector>

#include "app/DrawnDialog.h"
#include "core/DialogModel.h"
#include "gui/DialogUnits.h"
#include "gui/GuiFonts.h"
#include "gui/Wording.h"

namespace velunor::gui {

class InputGate;

class ModelDialog : public QDialog, private DrawnDialog {
  Q_OBJECT

 public:
  // The dialog draws `model`, which must outlive it.
  ModelDialog(DialogModel& model, const GuiFonts& fonts, Wording wording, QWidget* owner,
              InputGate* gate);
  // The dialog owns its model (the modeless Options window).
  ModelDialog(std::unique_ptr<DialogModel> model, const GuiFonts& fonts, Wording wording,
              QWidget* owner, InputGate* gate);
  ~ModelDialog() override;

  // Opens the model (Init, then the first activation) and draws it. False when the model
  // ended already.
  bool OpenModel();
  // Runs the dialog modally; the model's result.
  int RunModal();

  DialogModel& model() { return model_; }
  int templateId() const { return templateId_; }
  QWidget* ControlWidget(int id) const;   // nullptr when the dialog has no such control

  // Presses a control as a click on it would (used by the window itself and by tests).
  using DrawnDialog::Press;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;   // Esc

 private:
  void FocusFirstOption();
  bool ChooseOptionByDigit(QChar digit);
  void AlignParameterRows();   // once, when the rows are made
  void Build();
  QWidget* MakeControl(int id, ControlKind kind, const QString& text, const QRect& place,
                       bool stepHeading);
  void Refresh() override;
  void WriteBack() override;
  void AfterPress(int controlId) override;
  void Finish(int result) override;

  std::unique_ptr<DialogModel> ownedModel_;
  DialogModel& model_;
  const GuiFonts& fonts_;
  Wording wording_;
  int templateId_;
  DialogUnits units_;
  std::map<int, QWidget*> controls_;
  std::map<int, ControlKind> kinds_;
  std::vector<int> order_;   // the controls' ids in template order
  bool aligned_ = false;     // the parameter rows have their lines
};

}  // namespace velunor::gui
