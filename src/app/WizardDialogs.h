// src/app/WizardDialogs.h
//
// The application's dialog factory: the serial number dialog (105), the configuration
// wizard (106) and the parameter editor (107) on the session they are made for. A front
// end attaches one to its session before the wizard runs:
//   WizardDialogs dialogs(session);
//   session.AttachDialogs(dialogs);
#pragma once

#include <memory>

#include "core/DialogFactory.h"

namespace velunor {

struct Session;

class WizardDialogs final : public DialogFactory {
 public:
  explicit WizardDialogs(Session& session) : session_(session) {}
  std::unique_ptr<DialogModel> MakeDialog(int templateId) override;

 private:
  Session& session_;
};

}  // namespace velunor
