// The menu entry "Restore...": beside "Verify...", the file dialog in the backups folder, the
// question naming the file and both serial numbers and times once the PLC is read, and the
// saved program written back to the PLC and read back identical; a No writes nothing.
#include <QtTest/QTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GuiWizard.h"
#include "CodTestFiles.h"
#include "TempDir.h"
#include "app/Restore.h"
#include "gui/MainWindow.h"
#include "sim/SyntheticCod.h"

namespace velunor::test {
namespace {

using ::testing::HasSubstr;

TEST(GuiRestore, MenuEntryWritesTheSavedProgramBackAfterTheQuestion) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    GuiWizard w;
    SyntheticCod installed;
    installed.serial = 2345;
    w.plc.LoadProgram(installed.Build());
    SyntheticCod saved = installed;
    saved.fillerSeed = 77;
    const std::string folder = BackupsFolder(w.session) + "2345";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/20261221T223500Z.upd";
    PutSavedProgram(path, saved.BuildString(), 2345);

    QAction* restore = w.app.window().windowMenu()->actions().at(3);
    ASSERT_EQ(restore->text(), QStringLiteral("Restore..."));
    w.driver.Expect("the saved file", [&path, &folder](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(std::filesystem::path(dialog->directory().absolutePath().toStdString()),
                std::filesystem::path(folder).parent_path());
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      TypeInto(name, path);
      QTest::keyClick(name, Qt::Key_Return);
    });
    w.driver.Expect("the question", [&path, yes](QWidget* modal) {
      EXPECT_THAT(BoxText(modal), HasSubstr(path));
      EXPECT_THAT(BoxText(modal), HasSubstr("The file: serial number 2345"));
      EXPECT_THAT(BoxText(modal), HasSubstr("saved 2026-12-21 22:35:00 UTC"));
      EXPECT_THAT(BoxText(modal), HasSubstr("The instrument: serial number 2345"));
      ClickBoxButton(modal, yes ? QMessageBox::Yes : QMessageBox::No);
    });
    w.driver.Expect("the result", [yes](QWidget* modal) {
      EXPECT_THAT(BoxText(modal), HasSubstr(yes ? "Program restored" : "Restore cancelled"));
      ClickBoxButton(modal, QMessageBox::Ok);
    });
    restore->trigger();
    EXPECT_TRUE(w.driver.Done());
    EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
    EXPECT_EQ(w.plc.peer.programWrites, yes ? 1 : 0);
    EXPECT_EQ(w.plc.peer.CodFile(), yes ? saved.Build() : installed.Build());
    EXPECT_TRUE(w.plc.peer.running);
    EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Port);
  }
}

}  // namespace
}  // namespace velunor::test
