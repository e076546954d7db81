// The wizard's states around the preparation: what Next stores, the operator list it grows,
// and the window a failed preparation leaves. The port never opens here (and in production
// mode the configuration wizard is closed), so every preparation ends early and the wizard
// lands in its finished state.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestSession.h"
#include "app/Wizard.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/SettingNames.h"

namespace velunor::test {
namespace {

TEST(WizardStates, NoFreePortIsTakenAsThePortNameAndTheOpenFails) {
  TestSession t;
  InitMainWindow(t.session);
  EXPECT_EQ(t.desktop.portBoxText, "No free COM ports!");
  WizardNext(t.session);
  EXPECT_EQ(t.state().link.portName, "No free COM ports!");
  EXPECT_EQ(t.settings.values[setting::kLastPort], "No free COM ports!");
  EXPECT_EQ(t.state().wizard.wizardState, WizardState::Finished);
  EXPECT_EQ(t.desktop.Text(ctl::kHeading), kNotCompleteHeading);
  EXPECT_EQ(t.desktop.Text(ctl::kNext), kFinishCaption);
  EXPECT_TRUE(t.desktop.Enabled(ctl::kNext));
  EXPECT_FALSE(t.desktop.Visible(ctl::kPortBox));
  // The page keeps the cause, the PLC's state and the next step where the prompt was.
  EXPECT_TRUE(t.desktop.Visible(ctl::kPrompt));
  EXPECT_EQ(t.desktop.Text(ctl::kPrompt).rfind("Cannot Open No free COM ports", 0), 0u)
      << t.desktop.Text(ctl::kPrompt);
  EXPECT_NE(t.desktop.Text(ctl::kPrompt).find("; nothing was written to the PLC. Check the port name"),
            std::string::npos) << t.desktop.Text(ctl::kPrompt);
  EXPECT_TRUE(t.desktop.Visible(ctl::kProgressBar));
  EXPECT_EQ(t.desktop.progressHigh, 300);
  EXPECT_TRUE(t.desktop.boxes.empty());

  // Back does nothing outside the operator page; Finish starts over.
  WizardBack(t.session);
  EXPECT_EQ(t.state().wizard.wizardState, WizardState::Finished);
  WizardNext(t.session);
  EXPECT_EQ(t.state().wizard.wizardState, WizardState::Port);
  EXPECT_EQ(t.desktop.Text(ctl::kPrompt), "Please select COM port:");
  EXPECT_TRUE(t.desktop.Visible(ctl::kPortBox));
  EXPECT_FALSE(t.desktop.Visible(ctl::kProgressBar));
}

TEST(WizardStates, APressWhileThePreparationRunsStartsNothing) {
  TestSession t;
  int opens = 0;
  t.ports.open = [&opens](const std::string&, std::string& reason) -> std::unique_ptr<SerialPort> {
    ++opens;
    reason = "busy";
    return nullptr;
  };
  t.state().wizard.wizardState = WizardState::Preparing;
  WizardNext(t.session);
  EXPECT_EQ(t.state().wizard.wizardState, WizardState::Preparing);
  EXPECT_EQ(opens, 0);
  EXPECT_TRUE(t.desktop.texts.empty());
}

struct OperatorCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> stored;
  const char* typed;
  std::optional<std::string> newKey;   // nothing new stored when absent
};

const OperatorCase kOperatorCases[] = {
    {"a new name goes at the end", {{setting::Operator(0), "Anna"}}, "Bert", setting::Operator(1)},
    {"a gap ends the list: the new one fills it",
     {{setting::Operator(0), "Anna"}, {setting::Operator(1), "Bert"},
      {setting::Operator(3), "Dora"}},
     "Carl", setting::Operator(2)},
    {"other capitals are the same operator", {{setting::Operator(0), "Anna"}}, "aNNA", std::nullopt},
    {"an empty name is stored too", {{setting::Operator(0), "Anna"}}, "", setting::Operator(1)},
};

TEST(WizardStates, OperatorPageStoresTheOperator) {
  for (const auto& c : kOperatorCases) {
    SCOPED_TRACE(c.name);
    TestSession t;
    for (const auto& [key, value] : c.stored) t.settings.values[key] = value;
    t.state().options.productionMode = true;
    InitMainWindow(t.session);
    WizardNext(t.session);
    ASSERT_EQ(t.state().wizard.wizardState, WizardState::Operator);
    t.desktop.portBoxText = c.typed;
    t.desktop.OnDialog(kConfigDialogTemplate, [](DialogModel& d) { d.Close(); });
    WizardNext(t.session);
    EXPECT_EQ(t.state().wizard.operatorName, c.typed);
    EXPECT_EQ(t.settings.values[setting::kLastOperator], c.typed);
    EXPECT_FALSE(t.desktop.Enabled(ctl::kBack));
    const std::size_t expected = c.stored.size() + (c.newKey ? 1 : 0);
    EXPECT_EQ(t.settings.values.size() - 2, expected);   // besides Last Port, Last Operator
    if (c.newKey) {
      EXPECT_EQ(t.settings.values[*c.newKey], c.typed);
    }
    EXPECT_EQ(t.state().wizard.wizardState, WizardState::Finished);
  }
}

TEST(WizardStates, AnEmptyOperatorEndsTheListNextTime) {
  TestSession t;
  t.settings.values[setting::Operator(0)] = "Anna";
  t.settings.values[setting::Operator(1)] = "";
  t.settings.values[setting::Operator(2)] = "Carl";
  ShowWizardPage(t.session, WizardPage::Operator);
  EXPECT_EQ(t.desktop.portList, (std::vector<std::string>{"Anna"}));
}

}  // namespace
}  // namespace velunor::test
