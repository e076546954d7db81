// The desktop wizard by keyboard alone: Enter, Tab, Alt+letter and typing, each key sent to
// the widget that has the keyboard focus in the active window, as a keyboard does.
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GuiWizard.h"
#include "sim/SyntheticCod.h"
#include "app/ConfigDialog.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtText.h"

namespace velunor::test {
namespace {

QWidget* Focused(QWidget* window) {
  window->activateWindow();
  QApplication::processEvents();
  QWidget* focused = QApplication::focusWidget();
  return focused != nullptr && focused->window() == window ? focused : window;
}

void Key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(Focused(window), key, modifiers);
}

void Enter(QWidget* window) { Key(window, Qt::Key_Return); }
void Tab(QWidget* window) { Key(window, Qt::Key_Tab); }
// A mnemonic presses its button the way a click does, shown pressed for a moment first:
// the press is done once no button of the window is down any more.
void Alt(QWidget* window, char letter) {
  QTest::keyClick(Focused(window), letter, Qt::AltModifier);
  auto anyDown = [window] {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
      if (button->isDown()) return true;
    }
    return false;
  };
  for (int k = 0; k < 100 && anyDown(); ++k) QTest::qWait(5);
}
void Type(QWidget* window, const std::string& text) {
  QTest::keyClicks(Focused(window), gui::ToQt(text));
}

std::string PageTitle(gui::ModelDialog* dialog) {
  return gui::FromQt(static_cast<QLabel*>(dialog->ControlWidget(kConfigPageTitleId))->text());
}

// A walk through the configuration wizard: the option chosen on each page by Alt+digit
// (' ' for none: Enter alone), then Enter; the titles of the pages met.
struct ConfigWalk {
  const char* name;
  std::string digits;
  std::vector<std::string> titles;
};

const ConfigWalk kConfigWalks[] = {
    {"kivora_every_page", "1111111",
     {"Kivora model", "Handler configuration", "Kivora type", "Kivora gate", "Kivora speed",
      "Transfer station", "Gasing options", "Result Value"}},
    {"kivora_last_options", "426224 ",
     {"Kivora model", "Handler configuration", "Kivora type", "Kivora gate", "Kivora speed",
      "Transfer station", "Gasing options", "Result Value"}},
    {"miravel_skips_the_type", "82224 ",
     {"Kivora model", "Handler configuration", "Kivora gate", "Kivora speed",
      "Transfer station", "Gasing options", "Result Value"}},
    {"qpx_skips_three_pages", "9243",
     {"Kivora model", "Kivora speed", "Transfer station", "Gasing options", "Result Value"}},
};

void PrintTo(const ConfigWalk& walk, std::ostream* out) { *out << walk.name; }

class KeyboardConfigWalk : public ::testing::TestWithParam<ConfigWalk> {};

// The focus starts on the first option of every page, and Enter is Next on every page,
// whatever option had the focus on the page before.
TEST_P(KeyboardConfigWalk, EnterIsNextOnEveryPage) {
  const ConfigWalk& walk = GetParam();
  GuiWizard w;
  ResetConfigPages(w.session.state);
  gui::ModelDialog dialog(std::make_unique<ConfigDialog>(w.session), w.app.fonts(),
                          gui::Wording(Language::English), nullptr,
                          nullptr);
  ASSERT_TRUE(dialog.OpenModel());
  dialog.show();
  std::vector<std::string> titles;
  for (std::size_t page = 0; page < walk.titles.size() && dialog.isVisible(); ++page) {
    titles.push_back(PageTitle(&dialog));
    QWidget* focused = Focused(&dialog);
    if (page + 1 < walk.titles.size()) {
      EXPECT_TRUE(qobject_cast<QAbstractButton*>(focused) != nullptr &&
                  qobject_cast<QPushButton*>(focused) == nullptr)
          << "focus on page " << titles.back() << ": " << gui::FromQt(focused->objectName());
    }
    if (page < walk.digits.size() && walk.digits[page] != ' ') Alt(&dialog, walk.digits[page]);
    Enter(&dialog);
  }
  EXPECT_EQ(titles, walk.titles);
  EXPECT_EQ(dialog.result(), kConfigEndNext);
  EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(PageOrders, KeyboardConfigWalk, ::testing::ValuesIn(kConfigWalks),
                         [](const auto& info) { return std::string(info.param.name); });

// The digit alone chooses the option it numbers, as Alt with the digit does: the page
// orders of the walks above follow from the options typed.
TEST(KeyboardConfig, ADigitAloneChoosesTheOption) {
  for (const ConfigWalk& walk : {kConfigWalks[2], kConfigWalks[3]}) {
    SCOPED_TRACE(walk.name);
    GuiWizard w;
    ResetConfigPages(w.session.state);
    gui::ModelDialog dialog(std::make_unique<ConfigDialog>(w.session), w.app.fonts(),
                          gui::Wording(Language::English), nullptr,
                            nullptr);
    ASSERT_TRUE(dialog.OpenModel());
    dialog.show();
    std::vector<std::string> titles;
    for (std::size_t page = 0; page < walk.titles.size() && dialog.isVisible(); ++page) {
      titles.push_back(PageTitle(&dialog));
      if (page < walk.digits.size() && walk.digits[page] != ' ') {
        QTest::keyClick(Focused(&dialog), walk.digits[page]);
      }
      Enter(&dialog);
    }
    EXPECT_EQ(titles, walk.titles);
    EXPECT_EQ(dialog.result(), kConfigEndNext);
  }
}

// Esc closes the Options window, as its close box does: nothing ticked is applied.
TEST(KeyboardOptions, EscapeClosesOptions) {
  GuiWizard w;
  const RunOptions before = w.session.state.options;
  w.app.window().optionsAction()->trigger();
  ASSERT_EQ(w.app.OptionsWindows().size(), 1u);
  gui::ModelDialog* options = w.app.OptionsWindows().back();
  auto* production = qobject_cast<QAbstractButton*>(options->ControlWidget(kOptionsProductionId));
  production->setFocus();
  Key(options, Qt::Key_Space);   // ticked...
  ASSERT_NE(production->isChecked(), before.productionMode);
  Key(options, Qt::Key_Escape);  // ...and not applied
  EXPECT_TRUE(w.app.OptionsWindows().empty());
  EXPECT_EQ(w.session.state.options.logToFile, before.logToFile);
  EXPECT_EQ(w.session.state.options.productionMode, before.productionMode);
  EXPECT_EQ(w.session.state.options.overwriteSettings, before.overwriteSettings);
}

// Back by Alt+B puts the focus on the first option of the page it returns to, and Enter
// goes on from there.
TEST(KeyboardConfig, BackThenEnterGoesOn) {
  GuiWizard w;
  ResetConfigPages(w.session.state);
  gui::ModelDialog dialog(std::make_unique<ConfigDialog>(w.session), w.app.fonts(),
                          gui::Wording(Language::English), nullptr,
                          nullptr);
  ASSERT_TRUE(dialog.OpenModel());
  dialog.show();
  for (char digit : std::string("111114")) {   // to the gassing page, "Other" station
    Alt(&dialog, digit);
    Enter(&dialog);
  }
  ASSERT_EQ(PageTitle(&dialog), "Gasing options");
  Alt(&dialog, 'b');
  EXPECT_EQ(PageTitle(&dialog), "Transfer station");
  EXPECT_EQ(Focused(&dialog), dialog.ControlWidget(kConfigRadioIds[0]));
  Enter(&dialog);
  EXPECT_EQ(PageTitle(&dialog), "Gasing options");
  Enter(&dialog);
  EXPECT_EQ(PageTitle(&dialog), "Result Value");
  GuiWizard::Snap(&dialog, "dialog-106-keyboard-result");
}

SyntheticCod Program(std::uint16_t serial) {
  SyntheticCod cod;
  cod.size = 4000;
  cod.serial = serial;
  return cod;
}

// A whole production update with the keyboard only, to "Update complete successfully.".
TEST(KeyboardWalk, ProductionUpdate) {
  GuiWizard w;
  w.plc.LoadProgram(Program(0).Build());
  w.PutDefaultCod(1234, Program(0).Build());
  // As velunor-updater --production starts.
  w.session.state.options.productionMode = true;
  InitMainWindow(w.session);
  QWidget* main = &w.app.window();

  ASSERT_EQ(Focused(main), w.app.window().portBox());
  Enter(main);   // the preselected port
  ASSERT_EQ(w.session.state.wizard.wizardState, WizardState::Operator);
  EXPECT_EQ(Focused(main), w.app.window().portBox());
  Type(main, "Anna");

  w.driver.Expect("configuration", [](QWidget* modal) {
    for (char digit : std::string("1111111")) {
      Alt(modal, digit);
      Enter(modal);
    }
    Enter(modal);   // the result page
  });
  w.driver.Expect("serial number", [](QWidget* modal) {
    ASSERT_NE(AsDialog(modal, kSerialDialogTemplate), nullptr);
    Type(modal, "1234");
    Tab(modal);
    Type(modal, "Clinic North");
    Tab(modal);
    Type(modal, "by keyboard");
    Enter(modal);
  });
  w.driver.Expect("parameters", [](QWidget* modal) {
    gui::ModelDialog* dialog = AsDialog(modal, kParamDialogTemplate);
    ASSERT_NE(dialog, nullptr);
    // The editor opens in its first field, its text selected; each label stands on its
    // field's line.
    QWidget* firstRow = dialog->ControlWidget(kParamEditIdBase);
    ASSERT_EQ(Focused(modal), firstRow);
    for (int row = 0; dialog->ControlWidget(kParamEditIdBase + row) != nullptr; ++row) {
      QWidget* field = dialog->ControlWidget(kParamEditIdBase + row);
      QWidget* label = dialog->ControlWidget(kParamLabelIdBase + row);
      EXPECT_EQ(label->geometry().center().y(), field->geometry().center().y()) << row;
      EXPECT_GE(field->height(), field->sizeHint().height() - 4) << row;
    }
    GuiWizard::Snap(modal, "dialog-107-keyboard");
    Type(modal, "250");
    Enter(modal);
  });
  Enter(main);   // the operator page: the preparation and its dialogs
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_TRUE(w.driver.Done()) << w.driver.remaining().front();
  ASSERT_EQ(w.session.state.wizard.wizardState, WizardState::Ready);
  EXPECT_EQ(w.session.state.wizard.operatorName, "Anna");
  EXPECT_EQ(w.session.state.wizard.customerText, "Clinic North");
  EXPECT_EQ(Focused(main), w.app.window().nextButton());

  Enter(main);   // "&Transfer >"
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_EQ(w.Heading(), "Update complete successfully.");
  EXPECT_EQ(w.plc.peer.Dm(109), 1234);
  EXPECT_EQ(w.plc.peer.Dm(20), 250);
  GuiWizard::Snap(main, "main-page-20-keyboard");
}

}  // namespace
}  // namespace velunor::test
