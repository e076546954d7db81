// src/core/DialogFactory.h
//
// The procedures of the modal dialogs that the preparation opens (105 serial number, 106
// configuration, 107 parameters) belong to the application layer, above the code that
// opens them (update/; nothing below it runs a dialog). The application gives the session
// a DialogFactory that makes a fresh view model by template id; RunDialog (core/Session.h)
// runs it on the session's desktop. The interface is here, in core, only because the
// Session holds it, as it holds the desktop: update/ reaches it through the session without
// knowing app/.
//
// CancelledDialogs is the session's factory until the application attaches its own: every
// dialog it makes has already ended with its template's Cancel result, so nothing goes on
// without an operator.
#pragma once

#include <memory>

#include "core/DialogModel.h"

namespace velunor {

class DialogFactory {
 public:
  virtual ~DialogFactory() = default;
  virtual std::unique_ptr<DialogModel> MakeDialog(int templateId) = 0;
};

class CancelledDialogs final : public DialogFactory {
 public:
  std::unique_ptr<DialogModel> MakeDialog(int templateId) override;
};

}  // namespace velunor
