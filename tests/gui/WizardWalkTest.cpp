// Walks of a whole update through the real widgets: the default update and the production
// update, on the simulated PLC and the virtual clock.
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GuiWizard.h"
#include "sim/SyntheticCod.h"
#include "app/ParamDialog.h"
#include "app/WizardPages.h"
#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "core/SettingNames.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtText.h"
#include "gui/StationWindow.h"
#include "image/SerialPatch.h"

namespace velunor::test {
namespace {

using ::testing::HasSubstr;


// Gives a program for either side of an update: the one installed in the simulated PLC or the file
// on offer. Two programs made with the same serial are equal until a test changes one of them, so
// a walk controls exactly where they differ.
SyntheticCod Program(std::uint16_t serial) {
  SyntheticCod cod;
  cod.size = 4000;
  cod.serial = serial;
  return cod;
}

// Used on the first visit and after Back or Finish, so it also shows that the progress bar, the
// change list and the report button are hidden again. The prompt is a parameter because the first
// visit shows the converter warning and later visits ask for the port.
void ExpectPortPage(GuiWizard& w, const std::string& prompt) {
  EXPECT_EQ(w.Heading(), WelcomeHeading());
  EXPECT_EQ(w.Status(), kPortPageStatus);
  EXPECT_EQ(w.Prompt(), prompt);
  EXPECT_EQ(w.NextCaption(), "&Next >");
  EXPECT_TRUE(w.Shown(ctl::kPortBox));
  EXPECT_TRUE(w.Shown(ctl::kPrompt));
  EXPECT_FALSE(w.Shown(ctl::kProgressBar));
  EXPECT_FALSE(w.Shown(ctl::kChangeListBox));
  EXPECT_FALSE(w.Shown(ctl::kViewReport));
  EXPECT_FALSE(w.app.window().backButton()->isEnabled());
  // The same combo box holds operator names on the operator page, so a return to the port page
  // must put the port name back into it.
  EXPECT_EQ(gui::FromQt(w.app.window().portBox()->currentText()), PlcHarness::kPortName);
}

TEST(GuiWalk, DefaultUpdate) {
  GuiWizard w;
  SyntheticCod installed = Program(4321);
  w.plc.LoadProgram(installed.Build());
  SyntheticCod update = Program(4321);
  update.dms[21] = 999;   // the file's own value; carried over from the PLC by default
  w.PutAutostartCod(update.Build());

  EXPECT_EQ(w.Title(), MainWindowTitle());
  ExpectPortPage(w, gui::FromQt(gui::ToQtLines(kConverterWarningPrompt)));
  GuiWizard::Snap(&w.app.window(), "main-page-0");

  w.ClickNext();   // port page: the whole preparation runs in this press
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Ready);
  EXPECT_EQ(w.Heading(), "Ready To Update PLC Program");
  EXPECT_EQ(w.Status(),
            "Check all COD file changes and click Next to continue or click Cancel to exit");
  EXPECT_EQ(w.NextCaption(), "&Transfer >");
  EXPECT_TRUE(w.app.window().nextButton()->isEnabled());
  // The focus came back to Transfer: Enter must not fall on Cancel and end the program.
  EXPECT_EQ(w.app.window().focusWidget(), w.app.window().nextButton());
  EXPECT_TRUE(w.Shown(ctl::kChangeListBox));
  EXPECT_FALSE(w.Shown(ctl::kPortBox));
  EXPECT_FALSE(w.Shown(ctl::kPrompt));
  EXPECT_FALSE(w.Shown(ctl::kViewReport));
  EXPECT_EQ(gui::FromQt(w.app.window().changeListBox()->toPlainText()),
            gui::FromQt(gui::ToQtLines(TransferPageList(w.session.state))));
  EXPECT_FALSE(w.session.state.image.ChangeList.empty());
  EXPECT_TRUE(w.app.window().isVisible());

  w.ClickNext();   // "&Transfer >"
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Finished);
  EXPECT_TRUE(w.session.state.record.updateSucceeded);
  EXPECT_EQ(w.Heading(), "Update complete successfully.");
  EXPECT_EQ(w.NextCaption(), kFinishCaption);
  EXPECT_FALSE(w.Shown(ctl::kViewReport));
  EXPECT_EQ(w.app.window().progressBar()->value(), w.app.window().progressBar()->maximum());
  EXPECT_EQ(w.plc.peer.Dm(109), 4321);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);   // the wait cursor is gone again

  w.ClickNext();   // "Finish"
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Port);
  EXPECT_EQ(w.session.state.link.portHandle, nullptr);
  ExpectPortPage(w, "Please select COM port:");
}

// Configuration wizard: Kivora 40, Standard, IC, Above opening, HS, Swap, no gas.
void WalkConfiguration(QWidget* modal) {
  gui::ModelDialog* dialog = AsDialog(modal, kConfigDialogTemplate);
  ASSERT_NE(dialog, nullptr);
  // The cast gives null for an id that is no radio button, so a wrong id fails at its first use
  // and not as a click on some other control.
  auto radio = [dialog](int id) { return qobject_cast<QRadioButton*>(dialog->ControlWidget(id)); };
  QWidget* next = dialog->ControlWidget(kConfigNextId);
  EXPECT_FALSE(dialog->ControlWidget(kConfigBackId)->isEnabled());   // Back on page 0
  EXPECT_EQ(gui::FromQt(radio(kConfigRadioIds[0])->text()), "&1. Kivora 40");
  GuiWizard::Snap(dialog, "dialog-106-model");
  // Six pages offer one choice each, and taking the first option on each gives the configuration
  // named above. The dialog keeps the same widgets from page to page, which is why the pointers
  // fetched at the start still work.
  for (int page = 0; page < 6; ++page) {
    Click(radio(kConfigRadioIds[0]));   // the first option of each one-of page
    Click(next);
  }
  // The gassing page: check boxes in the radio buttons' places, none ticked.
  auto* co2 = qobject_cast<QCheckBox*>(dialog->ControlWidget(kConfigCheckIds[0]));
  ASSERT_NE(co2, nullptr);
  EXPECT_TRUE(co2->isVisible());
  // The check boxes take the place of the radio buttons, so both being visible would mean that the
  // page switch left the old controls behind.
  EXPECT_FALSE(radio(kConfigRadioIds[0])->isVisible());
  EXPECT_EQ(gui::FromQt(co2->text()), "&1. CO2");
  // Leaving with no box ticked is the "no gas" choice; the flags on the result page then come from
  // the one-of pages alone.
  Click(next);
  EXPECT_EQ(gui::FromQt(static_cast<QLabel*>(dialog->ControlWidget(kConfigDescriptionId))->text()),
            "Flags = 0x0002, 0x0020");
  EXPECT_EQ(gui::FromQt(static_cast<QPushButton*>(next)->text()), "&Next >>");
  GuiWizard::Snap(dialog, "dialog-106-result");
  Click(next);
}

TEST(GuiWalk, ProductionUpdate) {
  GuiWizard w;
  w.plc.LoadProgram(Program(0).Build());   // a new instrument: no serial number yet
  SyntheticCod fresh = Program(0);
  w.PutDefaultCod(1234, fresh.Build());

  // Options: production mode on.
  w.TickOption(kOptionsProductionId, true);
  ASSERT_TRUE(w.session.state.options.productionMode);

  w.ClickNext();   // port page -> operator page
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Operator);
  EXPECT_EQ(w.Prompt(), "Enter or select operator name:");
  EXPECT_TRUE(w.app.window().backButton()->isEnabled());
  EXPECT_EQ(w.app.window().portBox()->count(), 0);
  EXPECT_EQ(w.app.window().portBox()->currentText(), QString());
  GuiWizard::Snap(&w.app.window(), "main-page-5");

  w.ClickBack();   // back to the port page and forward again
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Port);
  ExpectPortPage(w, "Please select COM port:");
  w.ClickNext();
  ASSERT_EQ(w.session.state.wizard.wizardState, WizardState::Operator);
  TypeInto(w.app.window().portBox()->lineEdit(), "Anna");

  w.driver.Expect("configuration", WalkConfiguration);
  w.driver.Expect("serial number", [](QWidget* modal) {
    gui::ModelDialog* dialog = AsDialog(modal, kSerialDialogTemplate);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ControlWidget(kCustomerEditId)->isVisible());   // customer fields in production
    EXPECT_FALSE(dialog->ControlWidget(kSerialBackId)->isEnabled());
    TypeInto(dialog->ControlWidget(kSerialEditId), "1234");
    TypeInto(dialog->ControlWidget(kCustomerEditId), "Clinic North");
    TypeInto(dialog->ControlWidget(kCommentEditId), "first commissioning");
    GuiWizard::Snap(dialog, "dialog-105");
    QTest::keyClick(dialog->ControlWidget(kCommentEditId), Qt::Key_Return);   // Enter is Next
  });
  w.driver.Expect("parameters", [&w](QWidget* modal) {
    gui::ModelDialog* dialog = AsDialog(modal, kParamDialogTemplate);
    ASSERT_NE(dialog, nullptr);
    QWidget* firstRow = dialog->ControlWidget(kParamEditIdBase);
    ASSERT_NE(firstRow, nullptr);
    EXPECT_EQ(gui::FromQt(static_cast<QLabel*>(dialog->ControlWidget(kParamLabelIdBase))->text()),
              "DM20: Z offset");
    EXPECT_NE(dialog->ControlWidget(kParamEditIdBase + w.session.state.image.paramCount - 1), nullptr);
    EXPECT_EQ(dialog->ControlWidget(kParamEditIdBase + w.session.state.image.paramCount), nullptr);
    // More Info shows the change list in a box owned by the dialog.
    w.driver.Expect("more info", [dialog](QWidget* box) {
      EXPECT_EQ(box->parentWidget(), dialog);
      EXPECT_EQ(gui::FromQt(box->windowTitle()), "Another COD file modification");
      ClickBoxButton(box, QMessageBox::Ok);
    });
    Click(dialog->ControlWidget(kParamMoreInfoId));
    // An entry without a number is refused: the dialog stays, that field takes the focus
    // with its text selected, and the hint shows.
    TypeInto(firstRow, "l5");
    QWidget* secondRow = dialog->ControlWidget(kParamEditIdBase + 1);
    TypeInto(secondRow, "7");
    QTest::keyClick(secondRow, Qt::Key_Return);   // Enter is Next
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), firstRow);
    EXPECT_EQ(static_cast<QLineEdit*>(firstRow)->selectedText(), QStringLiteral("l5"));
    auto* hint = qobject_cast<QLabel*>(dialog->ControlWidget(kParamHintId));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(gui::FromQt(hint->text()), kParamNumberHint);
    EXPECT_LE(hint->geometry().right(), dialog->ControlWidget(kParamMoreInfoId)->x());
    EXPECT_GT(hint->y(),
              dialog->ControlWidget(kParamEditIdBase + w.session.state.image.paramCount - 1)->geometry().bottom());
    GuiWizard::Snap(dialog, "dialog-107-refused");
    TypeInto(firstRow, "250");
    GuiWizard::Snap(dialog, "dialog-107");
    Click(dialog->ControlWidget(kParamNextId));
  });

  w.ClickNext();   // operator page: the preparation with its dialogs
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_TRUE(w.driver.Done()) << w.driver.remaining().front();
  EXPECT_EQ(w.session.state.wizard.operatorName, "Anna");
  EXPECT_EQ(w.session.state.readings.serialNumber, 1234);
  EXPECT_EQ(w.session.state.image.ParamTable[0].value, 250);
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Ready);
  EXPECT_EQ(w.Title(), kAppTitle);
  EXPECT_EQ(w.Heading(), "Ready To Update PLC Program");
  EXPECT_EQ(w.NextCaption(), "&Transfer >");
  EXPECT_TRUE(w.Shown(ctl::kViewReport));
  EXPECT_THAT(gui::FromQt(w.app.window().changeListBox()->toPlainText()),
              HasSubstr("DM20: Z offset =   250"));
  GuiWizard::Snap(&w.app.window(), "main-page-10");

  w.ClickNext();   // "&Transfer >"
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Finished);
  EXPECT_EQ(w.Heading(), "Update complete successfully.");
  EXPECT_EQ(w.NextCaption(), kFinishCaption);
  EXPECT_TRUE(w.Shown(ctl::kViewReport));
  EXPECT_EQ(w.plc.peer.Dm(109), 1234);
  EXPECT_EQ(w.plc.peer.Dm(20), 250);
  EXPECT_THAT(w.session.state.report.reportPath, HasSubstr("KVR_1234.htm"));
  GuiWizard::Snap(&w.app.window(), "main-page-20");

  // The station opened now starts with the ports the port page offers and the operator the
  // run took, though the main window's box lists the operators' names on this page.
  ASSERT_EQ(gui::FromQt(w.app.window().portBox()->itemText(0)), "Anna");
  QAction* station = nullptr;
  for (QAction* action : w.app.window().windowMenu()->actions()) {
    if (action->text() == QStringLiteral("Station...")) station = action;
  }
  ASSERT_NE(station, nullptr);
  station->trigger();
  ASSERT_NE(w.app.stationWindow(), nullptr);
  const StationForm form = w.app.stationWindow()->Form();
  EXPECT_EQ(StationFormPorts(form.ports), std::vector<std::string>{PlcHarness::kPortName});
  EXPECT_EQ(form.operatorName, "Anna");
  EXPECT_TRUE(form.production);
  w.app.stationWindow()->close();

  w.ClickNext();   // "Finish"
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Port);
  ExpectPortPage(w, "Please select COM port:");
  EXPECT_EQ(w.plc.t.settings.values[setting::Operator(0)], "Anna");
}

}  // namespace
}  // namespace velunor::test
