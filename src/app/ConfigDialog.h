// src/app/ConfigDialog.h
//
// The view model of dialog 106, the production configuration wizard (the logic of
// ConfigDlgProc). It walks the eight ConfigPages of the session: model, handler, type,
// gate, speed, transfer station, gassing options and the result page, skipping and clearing
// the pages a model does not have. Leaving the gassing page with Next computes the two
// relay flag words and flagsText. The dialog ends with 1 after Next on the result page and
// with -1 after Cancel (which logs "User break") or the close box.
//
// The choices live in SessionState (ConfigPages, currentPage, flagWord3000, flagWord3100,
// flagsText), so the preparation reads them after the dialog is gone.
#pragma once

#include <array>
#include <cstdint>

#include "core/ControlIds.h"
#include "core/DialogModel.h"

namespace velunor {

struct Session;
struct SessionState;

// Next's caption on the result page; on the other pages it has the template's kNextText.
inline constexpr const char* kConfigLastNextText = "&Next >>";

// Computes flagWord3000, flagWord3100 and flagsText from the stored choices.
void ComputeFlagWords(SessionState& state);

class ConfigDialog : public DialogModel {
 public:
  explicit ConfigDialog(Session& session) : session_(session) {}

  int TemplateId() const override { return kConfigDialogTemplate; }
  void Init() override;
  void Command(int controlId) override;
  void Close() override;

  // Fills the controls for page `page` from its stored choices.
  void ShowConfigPage(int page);

 private:
  void Next();
  void Back();
  void GoTo(int page);

  Session& session_;
};

}  // namespace velunor
