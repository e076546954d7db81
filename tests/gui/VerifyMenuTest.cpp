// The menu entry "Verify...": the COD file chosen in the file dialog, the PLC on the port
// box's port read back, the verdict in one box, and nothing written to the PLC.
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GuiWizard.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "gui/MainWindow.h"

namespace velunor::test {
namespace {

using ::testing::HasSubstr;

TEST(GuiVerify, MenuEntryComparesTheChosenFileWithThePlc) {
  GuiWizard w;
  SyntheticCod installed;
  installed.serial = 2345;
  w.plc.LoadProgram(installed.Build());
  TempDir folder;
  SyntheticCod file = installed;
  file.serial = 5555;
  WriteFileBytes(folder.File("check.cod"), file.BuildString());

  QAction* verify = w.app.window().windowMenu()->actions().at(2);
  ASSERT_EQ(verify->text(), QStringLiteral("Verify..."));
  w.driver.Expect("the COD file", [&folder](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    TypeInto(name, folder.File("check.cod"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  w.driver.Expect("the verdict", [](QWidget* modal) {
    EXPECT_THAT(BoxText(modal), HasSubstr("Program: same program, these per-unit values"));
    EXPECT_THAT(BoxText(modal), HasSubstr("2345 / 5555  differs"));
    ClickBoxButton(modal, QMessageBox::Ok);
  });
  verify->trigger();
  EXPECT_TRUE(w.driver.Done());
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_EQ(w.plc.peer.programWrites, 0);
  EXPECT_TRUE(w.plc.peer.running);
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Port);
}

}  // namespace
}  // namespace velunor::test
