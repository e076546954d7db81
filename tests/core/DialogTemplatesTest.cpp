// The template data the front ends draw from, and the dialog models that start from it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/ControlIds.h"
#include "core/DialogModel.h"
#include "core/DialogTemplates.h"

namespace velunor {
namespace {

// These tests check the dialog templates as plain data and then the DialogModel state built from
// them. The first walks every template listed here and looks each control up again by id, so a new
// template is covered only once its id is added. The next two pin down details of single dialogs:
// shared positions in the configuration dialog and the wording of the log check box. The last
// loads the serial number template into a minimal model and reads back the caption, texts, kinds
// and flags.
const int kTemplateIds[] = {ctl::kMainWindowTemplate, kOptionsDialogTemplate,
                            kSerialDialogTemplate, kConfigDialogTemplate, kParamDialogTemplate};

TEST(DialogTemplates, EveryTemplateNamesEachOfItsControlsOnce) {
  for (int templateId : kTemplateIds) {
    SCOPED_TRACE(templateId);
    const DialogTemplate* layout = FindDialogTemplate(templateId);
    ASSERT_NE(layout, nullptr);
    std::set<int> ids;
    for (const TemplateControl& control : layout->controls) {
      // Controls without an id may repeat, so they are left out of the uniqueness check.
      if (control.id == kNoId) continue;
      EXPECT_TRUE(ids.insert(control.id).second) << control.id;
      // Comparing addresses proves that the lookup returns this very entry and not another with
      // equal contents.
      EXPECT_EQ(FindTemplateControl(*layout, control.id), &control);
    }
    EXPECT_EQ(FindTemplateControl(*layout, kNoId), nullptr);
  }
  EXPECT_EQ(FindDialogTemplate(kDialogCancelId), nullptr);
}

TEST(DialogTemplates, ARadioButtonAndACheckBoxShareEachOptionSlot) {
  const DialogTemplate& layout = *FindDialogTemplate(kConfigDialogTemplate);
  for (std::size_t slot = 0; slot < kConfigRadioIds.size(); ++slot) {
    SCOPED_TRACE(slot);
    const TemplateControl* radio = FindTemplateControl(layout, kConfigRadioIds[slot]);
    const TemplateControl* check = FindTemplateControl(layout, kConfigCheckIds[slot]);
    // Both pointers are dereferenced below, so a missing control has to end the test here.
    ASSERT_TRUE(radio && check);
    EXPECT_EQ(radio->kind, ControlKind::RadioButton);
    EXPECT_EQ(check->kind, ControlKind::CheckBox);
    EXPECT_EQ((std::vector<int>{radio->x, radio->y, radio->width, radio->height}),
              (std::vector<int>{check->x, check->y, check->width, check->height}));
  }
}

TEST(DialogTemplates, TheLogCheckBoxNamesTheLogFileWritten) {
  EXPECT_EQ(OptionsLogCheckText("/home/op/.local/share/velunor-updater/updater.log"),
            "Write log to '/home/op/.local/share/velunor-updater/updater.log' ");
}

// Init only loads the template and the handlers do nothing, so whatever the test reads comes from
// LoadTemplate.
class SerialNumberModel final : public DialogModel {
 public:
  int TemplateId() const override { return kSerialDialogTemplate; }
  void Init() override { LoadTemplate(); }
  void Command(int) override {}
  void Close() override {}
};

TEST(DialogModel, LoadTemplateStartsEachControlWithAnIdAsItsTemplateHasIt) {
  SerialNumberModel model;
  model.Init();
  EXPECT_EQ(model.caption, "Enter serial number");
  EXPECT_EQ(model.controls.count(kNoId), 0u);
  // The model's controls are keyed by id, so this counts only the template's controls that have
  // one.
  EXPECT_EQ(model.controls.size(), 10u);
  EXPECT_EQ(model.Text(kCustomerLabelId), "Customer:");
  EXPECT_EQ(model.Control(kCustomerEditId).kind, ControlKind::Edit);
  EXPECT_EQ(model.Control(kSerialNextId).kind, ControlKind::DefaultButton);
  EXPECT_FALSE(model.Control(kSerialBackId).enabled);
  EXPECT_FALSE(model.Control(kCommentEditId).visible);
  EXPECT_TRUE(model.Control(kCustomerEditId).visible);
  EXPECT_TRUE(model.Control(kSerialHeadingId).stepHeadingFont);
}

}  // namespace
}  // namespace velunor
