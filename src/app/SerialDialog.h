// src/app/SerialDialog.h
//
// The view model of dialog 105, the serial number dialog (the logic of SerialDlgProc). The
// operator types the serial number from the instrument's plate and, in production mode,
// the customer and a comment. Next reads the typed text into enteredSerial and ends the
// dialog with OK, appending the identification block to the report (two hidden notes, the
// customer and comment rows) and closing the layout table the preparation opened. An empty
// text changes nothing; a text that is not wholly a number from 1 to 65535 (blanks around
// it aside) is refused with the box kSerialRangeText and the dialog stays, so the file
// name, the report and the program never carry different numbers. Cancel, Esc and the
// close box end it with Cancel and change nothing.
#pragma once

#include "core/ControlIds.h"
#include "core/DialogModel.h"

namespace velunor {

struct Session;

inline constexpr const char* kSerialRangeText =
    "Please enter the serial number as a number from 1 to 65535.";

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
