// The Qt desktop's own pieces: message boxes and their answers, the open-file dialog, the
// main window's template layout, the About box, the Options window, and the input gate
// during a long operation.
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "GuiWizard.h"
#include "sim/SyntheticCod.h"
#include "TempDir.h"
#include "core/ControlIds.h"
#include "gui/AboutBox.h"
#include "gui/DialogUnits.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtDesktop.h"
#include "gui/QtText.h"

namespace velunor::test {
namespace {

using ::testing::HasSubstr;

struct BoxCase {
  const char* name;
  MbButtons buttons;
  MbIcon icon;
  QMessageBox::StandardButton press;
  int answer;
  QMessageBox::Icon shownIcon;
};

const BoxCase kBoxCases[] = {
    {"ok", MbButtons::Ok, MbIcon::Information, QMessageBox::Ok, kIdOk, QMessageBox::Information},
    {"ok/cancel: cancel", MbButtons::OkCancel, MbIcon::Question, QMessageBox::Cancel, kIdCancel,
     QMessageBox::Question},
    {"yes/no: no", MbButtons::YesNo, MbIcon::None, QMessageBox::No, kIdNo, QMessageBox::NoIcon},
    {"yes/no/cancel: yes", MbButtons::YesNoCancel, MbIcon::Question, QMessageBox::Yes, kIdYes,
     QMessageBox::Question},
    {"abort/retry/ignore: ignore", MbButtons::AbortRetryIgnore, MbIcon::Error,
     QMessageBox::Ignore, kIdIgnore, QMessageBox::Critical},
    {"abort/retry/ignore: retry", MbButtons::AbortRetryIgnore, MbIcon::Warning,
     QMessageBox::Retry, kIdRetry, QMessageBox::Warning},
};

TEST(GuiDesktop, MessageBoxesShowTheirTextAndAnswerWithTheButtonPressed) {
  GuiWizard w;
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(c.name);
    w.driver.Expect(c.name, [&c](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), QStringLiteral("Velunor Downloader"));
      EXPECT_EQ(box->text(), QStringLiteral("first line\nsecond <b>line</b> & more"));
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->icon(), c.shownIcon);
      ClickBoxButton(modal, c.press);
    });
    const int answer = w.app.desktop().MessageBox(
        {"first line\r\nsecond <b>line</b> & more", "Velunor Downloader", c.buttons, c.icon,
         MbOwner::MainWindow});
    EXPECT_EQ(answer, c.answer);
  }
  EXPECT_TRUE(w.driver.unexpected.empty());
}

TEST(GuiDesktop, OpenFileDialogFiltersWithoutRegardToCaseAndAddsTheDefaultExtension) {
  GuiWizard w;
  TempDir folder;
  WriteFileBytes(folder.File("upper.COD"), "x");
  WriteFileBytes(folder.File("lower.cod"), "x");
  OpenFileRequest request;
  request.filters = {{"COD File (*.COD)", "*.COD"}, {"Updater File (*.UPD)", "*.UPD"}};
  request.defaultExtension = "cod";
  request.initialPath = folder.File("upper.COD");

  w.driver.Expect("typed name without extension", [&folder](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameFilters().size(), 2);
    EXPECT_THAT(gui::FromQt(dialog->selectedNameFilter()), HasSubstr("COD File"));
    EXPECT_EQ(dialog->directory().absolutePath(),
              QDir(gui::ToQt(folder.path())).absolutePath());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("upper.COD"));   // the previous choice
    TypeInto(name, "lower");   // without its extension
    QTest::keyClick(name, Qt::Key_Return);
  });
  const OpenFileResult chosen = w.app.desktop().OpenFile(request);
  EXPECT_TRUE(chosen.chosen);
  EXPECT_EQ(chosen.path, folder.File("lower.cod"));

  w.driver.Expect("cancel", [](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
  });
  const OpenFileResult cancelled = w.app.desktop().OpenFile(request);
  EXPECT_FALSE(cancelled.chosen);
  EXPECT_EQ(cancelled.extendedError, 0u);
  EXPECT_TRUE(w.driver.unexpected.empty());
}

// Without an earlier choice the dialog opens in the model folder, or the nearest folder
// above it that exists.
TEST(GuiDesktop, OpenFileDialogStartsInTheModelFolder) {
  GuiWizard w;
  TempDir folder;
  EnsureFolder(folder.File("KVR100/"));
  const struct {
    std::string initialFolder;
    std::string opened;
  } cases[] = {{folder.File("KVR100/"), folder.File("KVR100")},
               {folder.File("KVR500/"), folder.path()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initialFolder);
    OpenFileRequest request;
    request.filters = {{"COD File (*.COD)", "*.COD"}};
    request.initialFolder = c.initialFolder;
    w.driver.Expect("open", [&c](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->directory().absolutePath(), QDir(gui::ToQt(c.opened)).absolutePath());
      dialog->reject();
    });
    EXPECT_FALSE(w.app.desktop().OpenFile(request).chosen);
  }
  EXPECT_TRUE(w.driver.Done());
}

struct PlaceCase {
  int id;
  int x, y, width, height;
};

const PlaceCase kMainWindowPlaces[] = {
    {ctl::kHeading, 122, 7, 195, 37},      {ctl::kStatusLine, 122, 47, 195, 21},
    {ctl::kProgressBar, 122, 71, 195, 14}, {ctl::kChangeListBox, 121, 69, 195, 98},
    {ctl::kPrompt, 122, 86, 180, 43},      {ctl::kViewReport, 122, 174, 50, 14},
    {ctl::kBack, 158, 200, 50, 14},        {ctl::kNext, 208, 200, 50, 14},
    {ctl::kCancel, 266, 200, 50, 14},      {ctl::kSidePicture, 0, 0, 111, 193},
    {ctl::kSmallPicture, 58, 11, 41, 38},
};

TEST(GuiDesktop, MainWindowElementsStandAtTheirTemplatePlacesInDesktopFontUnits) {
  GuiWizard w;
  gui::MainWindow& window = w.app.window();
  const gui::DialogUnits units(window.font());
  EXPECT_EQ(window.size(), QSize(units.X(330), units.Y(222)));
  for (const PlaceCase& c : kMainWindowPlaces) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(window.Element(c.id)->geometry(), units.Rect(c.x, c.y, c.width, c.height));
  }
  // The port box keeps its place and reaches as far right as the prompt over it, so that a
  // device path shows whole; its height is one line, the list drops down.
  EXPECT_EQ(window.portBox()->pos(), QPoint(units.X(132), units.Y(132)));
  EXPECT_EQ(window.portBox()->width(), units.X(122 + 180) - units.X(132));
  EXPECT_FALSE(window.Element(ctl::kSmallPicture)->isHidden());
  EXPECT_FALSE(qobject_cast<QLabel*>(window.Element(ctl::kSidePicture))->pixmap().isNull());
  EXPECT_EQ(window.windowIcon().isNull(), false);
  EXPECT_TRUE(window.nextButton()->isDefault());
  // The heading's font is a roman face, larger than the desktop font.
  QLabel* heading = qobject_cast<QLabel*>(window.Element(ctl::kHeading));
  EXPECT_EQ(heading->font().styleHint(), QFont::Serif);
  EXPECT_GT(QFontMetrics(heading->font()).height(), QFontMetrics(window.font()).height());
}

TEST(GuiDesktop, DialogUnitsConvertAsWindowsDoes) {
  const gui::DialogUnits units(6, 13);   // "MS Sans Serif" 8
  EXPECT_EQ(units.Rect(208, 200, 50, 14), QRect(312, 325, 75, 23));
  EXPECT_EQ(units.ScaleTemplatePixels(210, 69, 60, 14), QRect(210, 69, 60, 14));
  const gui::DialogUnits larger(7, 17);
  EXPECT_EQ(larger.X(330), 578);   // 330 * 7 / 4 = 577.5, rounded
  EXPECT_EQ(larger.Y(222), 472);   // 222 * 17 / 8 = 471.75
}

TEST(GuiDesktop, EnterOnThePortBoxPressesNextAndEscClosesTheWindow) {
  GuiWizard w;
  w.plc.LoadProgram(SyntheticCod{}.Build());
  w.PutAutostartCod(SyntheticCod{}.Build());
  QTest::keyClick(w.app.window().portBox()->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Ready);

  bool ended = false;
  QObject::connect(&w.app, &gui::GuiApp::ended, [&ended] { ended = true; });
  QTest::keyClick(&w.app.window(), Qt::Key_Escape);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(w.app.window().isVisible());
}

TEST(GuiDesktop, AboutBoxNamesTheProgramItsVersionAndMaker) {
  GuiWizard w;
  w.driver.Expect("about", [](QWidget* modal) {
    EXPECT_EQ(BoxText(modal), "Velunor Downloader\nVersion: 4.7.0.0\nCopyright (C) 2005 Velunor");
    EXPECT_FALSE(qobject_cast<QMessageBox*>(modal)->iconPixmap().isNull());
    // Wide enough for its title "About Velunor Downloader" and the title bar's buttons.
    EXPECT_GT(modal->width(), modal->fontMetrics().horizontalAdvance(modal->windowTitle()) + 100);
    ClickBoxButton(modal, QMessageBox::Ok);
  });
  w.app.window().aboutAction()->trigger();
  EXPECT_EQ(w.driver.handled, std::vector<std::string>{"about"});
  // The window's context menu holds the same items as the menu button.
  ASSERT_EQ(w.app.window().menuButton()->menu(), w.app.window().windowMenu());
  ASSERT_EQ(w.app.window().windowMenu()->actions().size(), 5);
  EXPECT_EQ(w.app.window().windowMenu()->actions()[1]->text(), QStringLiteral("Options"));
  EXPECT_EQ(w.app.window().windowMenu()->actions()[2]->text(), QStringLiteral("Verify..."));
  EXPECT_EQ(w.app.window().windowMenu()->actions()[3]->text(), QStringLiteral("Restore..."));
  EXPECT_EQ(w.app.window().windowMenu()->actions()[4]->text(), QStringLiteral("Station..."));
}

// The checks around the write: two boxes under "Repeat failed exchanges", off, each
// wholly inside the window; ticked and confirmed, they turn the run's flags on.
TEST(GuiOptions, TheChecksAroundTheWriteAreTwoBoxesOffByDefault) {
  GuiWizard w;
  w.app.window().optionsAction()->trigger();
  ASSERT_EQ(w.app.OptionsWindows().size(), 1u);
  gui::ModelDialog* options = w.app.OptionsWindows().back();
  QWidget* above = options->ControlWidget(kOptionsRepeatId);
  for (int id : {kOptionsVerifyAfterId, kOptionsSkipIdenticalId}) {
    SCOPED_TRACE(id);
    auto* box = qobject_cast<QCheckBox*>(options->ControlWidget(id));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    EXPECT_GE(box->geometry().top(), above->geometry().bottom());
    EXPECT_TRUE(options->rect().contains(box->geometry())) << box->geometry().right();
    above = box;
    Click(box);
  }
  Click(options->ControlWidget(kOptionsOkId));
  EXPECT_TRUE(w.session.state.options.verifyAfter);
  EXPECT_TRUE(w.session.state.options.skipIdentical);
}

TEST(GuiOptions, ServiceCodeRevealsDownloadWhichReadsTheProgramIntoAFile) {
  GuiWizard w;
  SyntheticCod installed;
  const std::vector<std::uint8_t> program = installed.Build();
  w.plc.LoadProgram(program);

  w.app.window().optionsAction()->trigger();
  ASSERT_EQ(w.app.OptionsWindows().size(), 1u);
  gui::ModelDialog* options = w.app.OptionsWindows().back();
  EXPECT_FALSE(options->isModal());
  EXPECT_EQ(options->windowTitle(), QStringLiteral("Options"));
  EXPECT_EQ(qobject_cast<QLabel*>(options->ControlWidget(kOptionsVersionId))->text(), QStringLiteral("4.7.0.0"));
  auto* log = qobject_cast<QCheckBox*>(options->ControlWidget(kOptionsLogId));
  EXPECT_EQ(gui::FromQt(log->text()), "Write log to '" + w.plc.t.RootFile("updater.log") + "' ");
  EXPECT_LE(log->geometry().right(), options->ControlWidget(kOptionsOkId)->x());   // the whole path shows
  EXPECT_TRUE(qobject_cast<QCheckBox*>(options->ControlWidget(kOptionsOverwriteId))->isChecked());
  EXPECT_TRUE(options->ControlWidget(kOptionsDownloadId)->isHidden());
  // The main window's progress bar stays in sight.
  QProgressBar* bar = w.app.window().progressBar();
  const QRect barOnScreen(w.app.window().mapToGlobal(bar->pos()), bar->size());
  EXPECT_FALSE(options->frameGeometry().intersects(barOnScreen));
  GuiWizard::Snap(options, "options");

  // The service code in the port box: OK shows Download and changes nothing.
  Click(options->ControlWidget(kOptionsProductionId));
  w.app.window().portBox()->setEditText(QStringLiteral("SV"));
  Click(options->ControlWidget(kOptionsOkId));
  EXPECT_TRUE(options->isVisible());
  EXPECT_FALSE(options->ControlWidget(kOptionsDownloadId)->isHidden());
  EXPECT_FALSE(w.session.state.options.productionMode);
  GuiWizard::Snap(options, "options-download");

  w.app.window().portBox()->setEditText(PlcHarness::kPortName);
  w.driver.Expect("operation complete", [&w](QWidget* modal) {
    EXPECT_EQ(BoxText(modal), "Operation complete!\n" + w.plc.t.RootFile("data.upd") +
                                  " holds the program read from the PLC.");
    ClickBoxButton(modal, QMessageBox::Ok);
  });
  bool barShown = false;
  QTimer::singleShot(0, [&] { barShown = !w.app.window().progressBar()->isHidden(); });
  EXPECT_TRUE(w.app.window().progressBar()->isHidden());
  Click(options->ControlWidget(kOptionsDownloadId));
  EXPECT_TRUE(barShown);   // while the download ran
  // Return now means OK, not a second download.
  EXPECT_EQ(options->focusWidget(), options->ControlWidget(kOptionsOkId));
  EXPECT_TRUE(w.app.window().progressBar()->isHidden());
  EXPECT_TRUE(w.driver.Done());
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_EQ(ReadFileBytes(w.plc.t.RootFile("data.upd")), std::string(program.begin(), program.end()));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The close box closes it without applying the ticked box.
  options->close();
  EXPECT_FALSE(options->isVisible());
  EXPECT_FALSE(w.session.state.options.productionMode);
  EXPECT_TRUE(w.app.OptionsWindows().empty());
}

TEST(GuiOptions, TwoWindowsTheFlagsOfTheOneConfirmedLast) {
  GuiWizard w;
  w.app.window().optionsAction()->trigger();
  w.app.window().optionsAction()->trigger();
  ASSERT_EQ(w.app.OptionsWindows().size(), 2u);
  gui::ModelDialog* first = w.app.OptionsWindows()[0];
  gui::ModelDialog* second = w.app.OptionsWindows()[1];
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), second);   // the one opened last
  // The second opens down and right of the first, not over it.
  EXPECT_GT(second->x(), first->x());
  EXPECT_GT(second->y(), first->y());
  Click(second->ControlWidget(kOptionsAssignSerialId));
  Click(second->ControlWidget(kOptionsOkId));
  EXPECT_TRUE(w.session.state.options.assignSerial);
  Click(first->ControlWidget(kOptionsOkId));   // the first still holds the old ticks
  EXPECT_FALSE(w.session.state.options.assignSerial);
  EXPECT_TRUE(w.app.OptionsWindows().empty());
}

// While the preparation runs, the window repaints and input meant for the main window or an
// Options window is dropped: Cancel, Esc and Options' OK have no effect, then or later.
TEST(GuiInputGate, InputDuringThePreparationIsDroppedWhileTheWindowRepaints) {
  GuiWizard w;
  w.plc.LoadProgram(SyntheticCod{}.Build());
  w.PutAutostartCod(SyntheticCod{}.Build());
  w.app.window().optionsAction()->trigger();
  gui::ModelDialog* options = w.app.OptionsWindows().back();
  Click(options->ControlWidget(kOptionsProductionId));   // ticked, not yet confirmed

  struct PaintCounter : QObject {
    gui::InputGate* gate = nullptr;
    int paintsWhileBusy = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && gate->Busy()) ++paintsWhileBusy;
      return false;
    }
  } painter;
  painter.gate = &w.gate;
  w.app.window().Element(ctl::kStatusLine)->installEventFilter(&painter);

  bool ended = false;
  QObject::connect(&w.app, &gui::GuiApp::ended, [&ended] { ended = true; });
  bool pressed = false;
  bool nextEnabledWhileBusy = true;
  QTimer::singleShot(0, [&] {
    pressed = w.gate.Busy();
    nextEnabledWhileBusy = w.app.window().nextButton()->isEnabled();
    Click(w.app.window().Element(ctl::kCancel));
    QTest::keyClick(&w.app.window(), Qt::Key_Escape);
    Click(options->ControlWidget(kOptionsOkId));
  });
  w.ClickNext();
  QApplication::processEvents();

  EXPECT_TRUE(pressed);
  EXPECT_FALSE(nextEnabledWhileBusy);
  EXPECT_GE(w.gate.DroppedEvents(), 6);   // press and release of each
  EXPECT_FALSE(ended);
  EXPECT_TRUE(w.app.window().isVisible());
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Ready);
  EXPECT_TRUE(options->isVisible());
  EXPECT_FALSE(w.session.state.options.productionMode);
  EXPECT_GT(painter.paintsWhileBusy, 0);
}

// "&Transfer >" shows disabled for as long as the transfer runs, and Finish is enabled after.
TEST(GuiInputGate, TransferShowsDisabledWhileItRuns) {
  GuiWizard w;
  w.plc.LoadProgram(SyntheticCod{}.Build());
  w.PutAutostartCod(SyntheticCod{}.Build());
  w.ClickNext();
  ASSERT_EQ(w.session.state.wizard.wizardState, WizardState::Ready);
  ASSERT_TRUE(w.app.window().nextButton()->isEnabled());
  bool transferEnabled = true;
  bool cancelEnabled = true;
  QWidget* cancel = w.app.window().Element(ctl::kCancel);
  QTimer::singleShot(0, [&] {
    transferEnabled = w.app.window().nextButton()->isEnabled();
    cancelEnabled = cancel->isEnabled();
  });
  w.ClickNext();
  EXPECT_FALSE(transferEnabled);
  EXPECT_FALSE(cancelEnabled);   // its press would be dropped: it says so
  EXPECT_TRUE(cancel->isEnabled());
  EXPECT_EQ(w.Heading(), "Update complete successfully.");
  EXPECT_TRUE(w.app.window().nextButton()->isEnabled());
  EXPECT_EQ(w.app.window().focusWidget(), w.app.window().nextButton());
}

// The port box completes nothing by itself: "An" stays "An" with "Anna" in the list. Its
// list is as wide as its longest entry, and the whole text is its tooltip.
TEST(GuiPortBox, NoInlineCompletionAWideListAndThePathAsTooltip) {
  GuiWizard w;
  QComboBox* box = w.app.window().portBox();
  EXPECT_EQ(box->completer(), nullptr);
  const QString longName = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KZ4PJ-if00-port0");
  box->addItem(longName);
  box->addItem(QStringLiteral("Anna"));
  box->setFocus();
  box->lineEdit()->clear();
  QTest::keyClicks(box->lineEdit(), QStringLiteral("An"));
  EXPECT_EQ(box->currentText(), QStringLiteral("An"));
  EXPECT_GE(box->view()->minimumWidth(), box->fontMetrics().horizontalAdvance(longName));
  EXPECT_GT(box->view()->minimumWidth(), box->width());
  box->setEditText(longName);
  EXPECT_EQ(box->toolTip(), longName);
}

// A road that ends early leaves no full bar and no "Detecting serial number..." behind.
TEST(GuiWalkEnd, NoCommunicationClearsTheBarAndTheStepUnderWay) {
  GuiWizard w;
  w.plc.LoadProgram(SyntheticCod{}.Build());
  w.PutAutostartCod(SyntheticCod{}.Build());
  w.plc.GoSilent();
  w.driver.Expect("no communication", [](QWidget* modal) {
    EXPECT_THAT(BoxText(modal), ::testing::HasSubstr("No communication with PLC on"));
    ClickBoxButton(modal, QMessageBox::Ok);
  });
  w.ClickNext();
  EXPECT_TRUE(w.driver.Done());
  EXPECT_EQ(w.Heading(), "Update is not complete!");
  EXPECT_EQ(w.Status(), "");
  EXPECT_EQ(w.app.window().progressBar()->value(), 0);
  // The reason stays on the page once the box is closed, with the PLC's state and the next
  // step, and the whole statement shows.
  auto* prompt = qobject_cast<QLabel*>(w.app.window().Element(ctl::kPrompt));
  EXPECT_TRUE(w.Shown(ctl::kPrompt));
  EXPECT_THAT(gui::FromQt(prompt->text()), HasSubstr("No communication with PLC on"));
  EXPECT_THAT(gui::FromQt(prompt->text()), HasSubstr("; nothing was written to the PLC. Check"));
  EXPECT_GE(prompt->height(), prompt->heightForWidth(prompt->width()));
  GuiWizard::Snap(&w.app.window(), "main-not-complete");

  // Finish: the port page's short prompt stands just over the port box, in its own place.
  w.ClickNext();
  const gui::DialogUnits units(w.app.fonts().dialog);
  EXPECT_EQ(prompt->geometry(), units.Rect(122, 86, 180, 43));
  EXPECT_EQ(prompt->alignment(), Qt::AlignLeft | Qt::AlignBottom);
  GuiWizard::Snap(&w.app.window(), "main-port-page-again");
}

// "View report" where no program opens .htm files says so and names the report.
TEST(GuiViewReport, NoProgramForHtmShowsTheReportsPath) {
  GuiWizard w;
  const QByteArray path = qgetenv("PATH");
  const QByteArray browser = qgetenv("BROWSER");
  TempDir empty;
  qputenv("PATH", QByteArray::fromStdString(empty.path()));
  qunsetenv("BROWSER");
  std::string shown;
  w.driver.Expect("no viewer", [&shown](QWidget* modal) {
    shown = BoxText(modal);
    GuiWizard::Snap(modal, "box-no-viewer");
    ClickBoxButton(modal, QMessageBox::Ok);
  });
  w.app.desktop().OpenDocument("/tmp/KVR100/KVR_1234.htm");
  qputenv("PATH", path);
  if (!browser.isEmpty()) qputenv("BROWSER", browser);
  EXPECT_TRUE(w.driver.Done());
  EXPECT_THAT(shown, ::testing::HasSubstr("No program on this computer opens .htm files."));
  EXPECT_THAT(shown, ::testing::HasSubstr("/tmp/KVR100/KVR_1234.htm"));
}

// A message box is wide enough for its whole caption besides the title bar's buttons.
TEST(GuiDesktop, MessageBoxIsWideEnoughForItsCaption) {
  GuiWizard w;
  int width = 0;
  int captionWidth = 0;
  w.driver.Expect("short text", [&](QWidget* modal) {
    width = modal->width();
    captionWidth = modal->fontMetrics().horizontalAdvance(modal->windowTitle());
    GuiWizard::Snap(modal, "box-caption");
    ClickBoxButton(modal, QMessageBox::Ok);
  });
  w.app.desktop().MessageBox({"OK", "Velunor Downloader - Default COD file not found",
                              MbButtons::Ok, MbIcon::Information, MbOwner::MainWindow});
  EXPECT_TRUE(w.driver.Done());
  EXPECT_GT(width, captionWidth + 100);
}

}  // namespace
}  // namespace velunor::test
