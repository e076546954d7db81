/*
 * Stands in for dialogs while no operator can answer. CancelledDialogs builds a model that ends
 * itself in its constructor, so Ended() is already true and the empty Init, Command and Close
 * change nothing.
 */
#include "core/DialogFactory.h"

#include "core/ControlIds.h"

namespace velunor {

namespace {

class CancelledDialog final : public DialogModel {
 public:
  CancelledDialog(int templateId, int result) : templateId_(templateId) { EndDialog(result); }
  int TemplateId() const override { return templateId_; }
  void Init() override {}
  void Command(int) override {}
  void Close() override {}

 private:
  int templateId_;
};

}  // namespace

std::unique_ptr<DialogModel> CancelledDialogs::MakeDialog(int templateId) {
  return std::make_unique<CancelledDialog>(templateId, DialogCancelResult(templateId));
}

}  // namespace velunor
