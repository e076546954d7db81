// src/app/SerialDialog.h
//
// The view model of dialog 105, the serial number dialog (the logic of SerialDlgProc). The
// operator types the serial number from the instrument's plate and, in production mode,
// the customer and a comment. Next reads the typed text as the integer it begins with into
// enteredSerial and ends the dialog with OK when that is not 0; either way a non-empty text
// appends the identification block to the report (two hidden notes, the customer and
// comment rows) and closes the layout table the preparation opened. Cancel, Esc and the
// close box end it with Cancel and change nothing.
#pragma once

#include "core/ControlIds.h"
#include "core/DialogModel.h"

namespace velunor {

struct Session;

class SerialDialog : public DialogModel {
 public:
  explicit SerialDialog(Session& session) : session_(session) {}

  int TemplateId() const override { return kSerialDialogTemplate; }
  void Init() override;
  void Activate() override;
  void Command(int controlId) override;
  void Close() override;

 private:
  void Next();

  Session& session_;
};

}  // namespace velunor
