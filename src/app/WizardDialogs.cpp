/*
 * Maps a template id to a new dialog model bound to the stored session, handed over to the caller;
 * an id outside the three cases goes on to CancelledDialogs unchanged.
 */
#include "app/WizardDialogs.h"

#include "app/ConfigDialog.h"
#include "app/ParamDialog.h"
#include "app/SerialDialog.h"
#include "core/ControlIds.h"

namespace velunor {

std::unique_ptr<DialogModel> WizardDialogs::MakeDialog(int templateId) {
  switch (templateId) {
    case kSerialDialogTemplate: return std::make_unique<SerialDialog>(session_);
    case kConfigDialogTemplate: return std::make_unique<ConfigDialog>(session_);
    case kParamDialogTemplate: return std::make_unique<ParamDialog>(session_);
    default: return CancelledDialogs().MakeDialog(templateId);
  }
}

}  // namespace velunor
