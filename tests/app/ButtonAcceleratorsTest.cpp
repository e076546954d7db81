// Every button of every dialog answers Alt and a letter: each caption it can show has one
// accelerator, and no two buttons of a dialog share one, whichever caption each shows.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ConfigDialog.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"

namespace velunor {
namespace {

// The accelerator letters of a caption ("&" before a letter; "&&" is an "&" shown).
std::string Accelerators(const std::string& caption) {
  std::string letters;
  for (std::size_t k = 0; k + 1 < caption.size(); ++k) {
    if (caption[k] != '&') continue;
    if (caption[k + 1] == '&') {
      ++k;
      continue;
    }
    letters += static_cast<char>(std::tolower(static_cast<unsigned char>(caption[k + 1])));
  }
  return letters;
}

// The captions the wizard gives a button besides its template's.
const std::map<std::pair<int, int>, std::vector<std::string>> kLaterCaptions = {
    {{ctl::kMainWindowTemplate, ctl::kNext}, {kTransferCaption, kFinishCaption}},
    {{kConfigDialogTemplate, kConfigNextId}, {kConfigLastNextText}},
};

TEST(ButtonAccelerators, EveryButtonOfEveryDialogHasOneOfItsOwn) {
  for (const int templateId : {ctl::kMainWindowTemplate, kOptionsDialogTemplate, kSerialDialogTemplate,
                               kConfigDialogTemplate, kParamDialogTemplate}) {
    const DialogTemplate* layout = FindDialogTemplate(templateId);
    ASSERT_NE(layout, nullptr) << templateId;
    std::map<char, std::string> taken;   // letter -> the button's first caption
    for (const TemplateControl& control : layout->controls) {
      if (control.kind != ControlKind::Button && control.kind != ControlKind::DefaultButton) continue;
      std::vector<std::string> captions = {control.text};
      const auto later = kLaterCaptions.find({templateId, control.id});
      if (later != kLaterCaptions.end()) captions.insert(captions.end(), later->second.begin(), later->second.end());
      std::set<char> own;
      for (const std::string& caption : captions) {
        SCOPED_TRACE(std::to_string(templateId) + ": " + caption);
        const std::string letters = Accelerators(caption);
        EXPECT_EQ(letters.size(), 1u) << "a button caption needs one accelerator";
        if (!letters.empty()) own.insert(letters[0]);
      }
      for (const char letter : own) {
        const auto [at, added] = taken.emplace(letter, control.text);
        EXPECT_TRUE(added) << templateId << ": \"" << control.text << "\" and \"" << at->second
                           << "\" share Alt+" << letter;
      }
    }
  }
}

}  // namespace
}  // namespace velunor
