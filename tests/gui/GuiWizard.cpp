#include "GuiWizard.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

#include "TempDir.h"
#include "core/ControlIds.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtText.h"
#include "image/ModelFolders.h"
#include "log/EventLog.h"
#include "platform/posix/PosixPlatform.h"

namespace velunor::test {

namespace {

constexpr int kPollMs = 5;
// Measured in real time by QElapsedTimer, not on the harness's virtual clock.
constexpr qint64 kGiveUpMs = 5000;

std::string LabelText(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return gui::FromQt(label->text());
  return {};
}

}  // namespace

// The first poll comes only once an event loop runs, so a test can queue its handlers after
// construction.
ModalDriver::ModalDriver() { QTimer::singleShot(kPollMs, this, &ModalDriver::Poll); }

void ModalDriver::Expect(std::string what, Handler handler) {
  handlers_.emplace_back(std::move(what), std::move(handler));
}

std::vector<std::string> ModalDriver::remaining() const {
  std::vector<std::string> names;
  for (const auto& [what, handler] : handlers_) names.push_back(what);
  return names;
}

namespace {

// Answers a modal window nobody expected: a box with its default button, a dialog closed.
void Dismiss(QWidget* modal) {
  // A box without buttons falls through to done(0), since a QMessageBox is a QDialog too.
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    QAbstractButton* button = box->defaultButton();
    if (!button && !box->buttons().isEmpty()) button = box->buttons().front();
    if (button) {
      button->click();
      return;
    }
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
}

}  // namespace

// Each poll forgets closed windows, then looks at the active modal one: a known window is only
// timed, a new one gets a handler or is dismissed.
void ModalDriver::Poll() {
  // A new timer for every poll: a timer does not fire again while its own slot runs, and a
  // handler runs inside that slot.
  QTimer::singleShot(kPollMs, this, &ModalDriver::Poll);
  // Hidden counts as closed, so a dialog object shown a second time is met as new and takes
  // another handler.
  seen_.erase(std::remove_if(seen_.begin(), seen_.end(),
                             [](const Seen& s) { return !s.window || s.window->isHidden(); }),
              seen_.end());
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  for (Seen& s : seen_) {
    if (s.window != modal) continue;
    // Met before and still open (its handler may be at work on it): give up on it after a
    // while, so a test fails instead of hanging.
    if (s.since.elapsed() > kGiveUpMs) {
      unexpected.push_back(gui::FromQt(modal->windowTitle()) + " (left open)");
      Dismiss(modal);
    }
    return;
  }
  // Recorded before the handler runs: a nested poll during the handler then recognises this window
  // and does not spend the next handler on it.
  seen_.push_back({modal, {}});
  seen_.back().since.start();
  if (handlers_.empty()) {
    unexpected.push_back(gui::FromQt(modal->windowTitle()) + ": " +
                         (qobject_cast<QMessageBox*>(modal) ? BoxText(modal) : std::string()));
    Dismiss(modal);
    return;
  }
  // Taken off the queue before it runs, so a window opened by this handler gets the following one
  // and not this one again.
  auto [what, handler] = std::move(handlers_.front());
  handlers_.pop_front();
  handled.push_back(what);
  // The handler runs from the timer, inside the modal window's own loop; a window it opens
  // in turn (a box over the dialog) is met by this timer again and gets the next handler.
  handler(modal);
}

GuiWizard::GuiWizard(Language language)
    : clock(plc.t.clock, [this] { gate.PumpEvents(); }),
      ports(plc.t.ports, clock, [this] { gate.PumpEvents(); }),
      session(clock, plc.t.settings, ports, plc.t.files, plc.t.session.platform),
      app((session.state.options.language = language, session), gate) {
  session.AttachDialogs(dialogs);
  session.state.options.logToFile = true;
  app.Start();
}

// This body runs before any member is destroyed, so the port is released and the log closed while
// the simulated PLC and its folders still exist.
GuiWizard::~GuiWizard() {
  session.state.link.portHandle.reset();
  CloseLogFile(session);
}

void GuiWizard::PutAutostartCod(const std::vector<std::uint8_t>& cod) {
  WriteFileBytes(plc.t.ProgramFile("velunor-updater.cod"), std::string(cod.begin(), cod.end()));
}

void GuiWizard::PutDefaultCod(std::int32_t serialNumber, const std::vector<std::uint8_t>& cod) {
  // No separator is added here or before the file name; both joins rely on the parts already
  // ending in one.
  const std::string folder = plc.t.programDir.path() + ModelFolderName(serialNumber);
  EnsureFolder(folder);
  WriteFileBytes(folder + "KVR_FFFF.COD", std::string(cod.begin(), cod.end()));
}

void GuiWizard::ClickNext() { Click(app.window().nextButton()); }
void GuiWizard::ClickBack() { Click(app.window().backButton()); }

// A failed ASSERT leaves only this function, and the calling test carries on.
void GuiWizard::TickOption(int checkBoxId, bool on) {
  app.window().optionsAction()->trigger();
  ASSERT_FALSE(app.OptionsWindows().empty());
  gui::ModelDialog* options = app.OptionsWindows().back();
  auto* box = qobject_cast<QCheckBox*>(options->ControlWidget(checkBoxId));
  ASSERT_NE(box, nullptr);
  // A click toggles, so a box already in the wanted state is left alone: asking for true on a
  // ticked box clicks nothing.
  if (box->isChecked() != on) Click(box);
  Click(options->ControlWidget(kOptionsOkId));
}

std::string GuiWizard::Heading() { return LabelText(app.window().Element(ctl::kHeading)); }
std::string GuiWizard::Status() { return LabelText(app.window().Element(ctl::kStatusLine)); }
std::string GuiWizard::Prompt() { return LabelText(app.window().Element(ctl::kPrompt)); }
std::string GuiWizard::NextCaption() { return gui::FromQt(app.window().nextButton()->text()); }
// isHidden reports the element's own state, so an element is not counted as hidden merely because
// its window is not on screen.
bool GuiWizard::Shown(int controlId) { return !app.window().Element(controlId)->isHidden(); }
std::string GuiWizard::Title() { return gui::FromQt(app.window().windowTitle()); }

void GuiWizard::Snap(QWidget* widget, const std::string& name) {
  QDir().mkpath(QStringLiteral(VELUNOR_SCREENSHOT_DIR));
  const QString path = QStringLiteral(VELUNOR_SCREENSHOT_DIR "/%1.png").arg(gui::ToQt(name));
  EXPECT_TRUE(widget->grab().save(path)) << name;
}

// Returns null on a mismatch as well as failing the test, because ASSERT cannot be used in a
// function that returns a value; callers must check before using the result.
gui::ModelDialog* AsDialog(QWidget* modal, int templateId) {
  auto* dialog = qobject_cast<gui::ModelDialog*>(modal);
  EXPECT_NE(dialog, nullptr) << "not a dialog: " << gui::FromQt(modal->windowTitle());
  if (dialog) {
    EXPECT_EQ(dialog->templateId(), templateId);
  }
  return dialog && dialog->templateId() == templateId ? dialog : nullptr;
}

void Click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton);
}

void TypeInto(QWidget* edit, const std::string& text) {
  auto* line = qobject_cast<QLineEdit*>(edit);
  ASSERT_NE(line, nullptr);
  // Typing happens in the active window, with the keyboard focus in the edit.
  line->window()->activateWindow();
  // Lets the activation take effect before the focus is set.
  QApplication::processEvents();
  line->setFocus();
  line->selectAll();
  // Deleting explicitly also clears the field when text is empty, as keyClicks would then send no
  // key at all.
  QTest::keyClick(line, Qt::Key_Delete);
  QTest::keyClicks(line, gui::ToQt(text));
}

std::string BoxText(QWidget* modal) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  return box ? gui::FromQt(box->text()) : std::string();
}

void ClickBoxButton(QWidget* modal, int standardButton) {
  auto* box = qobject_cast<QMessageBox*>(modal);
  ASSERT_NE(box, nullptr) << "not a message box: " << gui::FromQt(modal->windowTitle());
  // button() gives null when the box lacks that button, and the failure message then quotes the
  // box's text.
  QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(standardButton));
  ASSERT_NE(button, nullptr) << "no such button in: " << BoxText(modal);
  Click(button);
}

}  // namespace velunor::test
