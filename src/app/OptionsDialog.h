// src/app/OptionsDialog.h
//
// The view model of dialog 104, the Options dialog (the logic of OptionsDlgProc). It runs
// modeless beside the wizard; the front end owns the window and closes it once Ended().
// OK applies the four check boxes to the option flags and closes, except when the main
// window's port box holds exactly the service code: then it reveals the Download button
// and stays open with the flags untouched. Download reads the PLC's program into
// "data.upd" on the port named in the port box. The close box closes without changes;
// Esc and every other command do nothing.
//
// The service code is the setting "Service Code", "SV" when it is not set.
#pragma once

#include <string>

#include "app/DialogModel.h"

namespace velunor {

struct Session;

inline constexpr int kOptionsDialogTemplate = 104;
inline constexpr int kOptionsVersionId = 1024;
inline constexpr int kOptionsLogId = 1025;
inline constexpr int kOptionsProductionId = 1045;
inline constexpr int kOptionsAssignSerialId = 1027;
inline constexpr int kOptionsOverwriteId = 1031;
inline constexpr int kOptionsOkId = 1023;
inline constexpr int kOptionsDownloadId = 1021;

inline constexpr int kOptionsEndOk = 1;
inline constexpr int kOptionsEndClosed = 2;

inline constexpr const char* kOptionsCaption = "Options";
inline constexpr const char* kOptionsVersionLabel = "Updater version: ";
inline constexpr const char* kDefaultServiceCode = "SV";

// The service code in force: the setting "Service Code", or "SV".
std::string ServiceCode(Session& session);

class OptionsDialog : public DialogModel {
 public:
  explicit OptionsDialog(Session& session) : session_(session) {}

  int TemplateId() const override { return kOptionsDialogTemplate; }
  void Init() override;
  void Command(int controlId) override;
  void Close() override;

 private:
  void Ok();
  void Download();

  Session& session_;
};

}  // namespace velunor
