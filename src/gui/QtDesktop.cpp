#include "gui/QtDesktop.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include "core/ControlIds.h"
#include "core/MessageBoxAnswers.h"
#include "gui/InputGate.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtText.h"

namespace velunor::gui {

namespace {

// Translates one way only: MessageBox keeps each button beside its result code, so a click never
// has to be translated back. A code outside these seven gives NoButton.
QMessageBox::StandardButton StandardButtonOf(int result) {
  switch (result) {
    case kIdOk: return QMessageBox::Ok;
    case kIdCancel: return QMessageBox::Cancel;
    case kIdAbort: return QMessageBox::Abort;
    case kIdRetry: return QMessageBox::Retry;
    case kIdIgnore: return QMessageBox::Ignore;
    case kIdYes: return QMessageBox::Yes;
    case kIdNo: return QMessageBox::No;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(MbIcon icon) {
  switch (icon) {
    case MbIcon::None: return QMessageBox::NoIcon;
    case MbIcon::Information: return QMessageBox::Information;
    case MbIcon::Warning: return QMessageBox::Warning;
    case MbIcon::Error: return QMessageBox::Critical;
    case MbIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// A window manager cuts a caption that is wider than its window ("Velun… oader"): the box
// is made at least as wide as its caption plus the title bar's icon and buttons.
void KeepCaptionWhole(QMessageBox& box) {
  // The caption is not part of the box's layout, so the width has to be forced from inside. If the
  // layout is not a grid, the box keeps its natural width.
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  // Eight font heights stand for the icon and buttons: a caption of 200 pixels in a font 16 high
  // asks for 200 + 128 = 328.
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
  // An empty row of height 0 across all columns widens the box without moving its contents. A
  // resize would not last, because QMessageBox sets its own size from the layout when shown. The
  // grid takes ownership of the spacer.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Whether this desktop has a program for .htm files: the opener must exist and name one.
bool CanOpenHtml() {
  // xdg-open falls back on BROWSER, so a value there counts as an opener and no process is
  // started.
  if (!qEnvironmentVariableIsEmpty("BROWSER")) return true;
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()) return false;
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) return true;   // the opener decides on its own
  QProcess mime;
  mime.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
  // This blocks for at most about 4 seconds. A query that does not start or finish in time counts
  // as yes, leaving the decision to the opener; it is killed first so that it does not outlive
  // this function.
  if (!mime.waitForFinished(3000)) {
    mime.kill();
    mime.waitForFinished(1000);
    return true;
  }
  // xdg-mime prints the default handler's name, or nothing when there is none; trimming keeps a
  // bare line end from counting as a name.
  return !mime.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

QtDesktop::QtDesktop(MainWindow& window, const GuiFonts& fonts, InputGate& gate, Wording wording)
    : window_(window), fonts_(fonts), gate_(gate), wording_(wording) {}

// Searches from the innermost dialog outwards. A QPointer turns null when its dialog is destroyed,
// and such entries are passed over.
ModelDialog* QtDesktop::OpenDialog() const {
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

// A box meant for the dialog falls back to the main window when no dialog is open; null is
// returned only for MbOwner::None.
QWidget* QtDesktop::Owner(MbOwner owner) const {
  switch (owner) {
    case MbOwner::MainWindow: return &window_;
    case MbOwner::Dialog: {
      ModelDialog* dialog = OpenDialog();
      return dialog ? static_cast<QWidget*>(dialog) : &window_;
    }
    case MbOwner::None: return nullptr;
  }
  return &window_;
}

int QtDesktop::MessageBox(const MessageBoxRequest& request) {
  QMessageBox box(Owner(request.owner));
  box.setObjectName(QStringLiteral("messageBox"));
  box.setWindowTitle(wording_.Text(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(wording_.Lines(request.text));
  box.setIcon(IconOf(request.icon));
  if (request.owner == MbOwner::None) box.setWindowModality(Qt::ApplicationModal);
  std::vector<std::pair<QAbstractButton*, int>> answers;
  for (const BoxButton& b : ButtonsOf(request.buttons)) {
    QPushButton* button = box.addButton(StandardButtonOf(b.result));
    button->setText(wording_.Text(b.caption));
    answers.emplace_back(button, b.result);
  }
  const int defaultAnswer = DefaultAnswer(request);
  for (const auto& [button, result] : answers) {
    if (result == defaultAnswer) box.setDefaultButton(static_cast<QPushButton*>(button));
  }
  KeepCaptionWhole(box);
  const int closeAnswer = CloseAnswer(request.buttons);
  if (closeAnswer == 0) box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));

  for (;;) {
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [button, result] : answers) {
      if (button == clicked) return result;
    }
    if (closeAnswer != 0) return closeAnswer;
  }
}

int QtDesktop::RunModalDialog(DialogModel& dialog) {
  ModelDialog window(dialog, fonts_, wording_, &window_, &gate_);
  window.setWindowModality(Qt::ApplicationModal);
  dialogs_.emplace_back(&window);
  const int result = window.RunModal();
  dialogs_.pop_back();
  return result;
}

OpenFileResult QtDesktop::OpenFile(const OpenFileRequest& request) {
  QFileDialog dialog(&window_, wording_.Text(request.title));
  dialog.setObjectName(QStringLiteral("openFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ReadOnly, false);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const FileFilter& filter : request.filters) {
    // Windows matches "*.COD" without regard to case; so does the filter here, while its
    // name stays as given.
    QString pattern = ToQt(filter.pattern);
    const QString lower = pattern.toLower();
    const QString upper = pattern.toUpper();
    QString patterns = pattern;
    if (lower != pattern) patterns += QLatin1Char(' ') + lower;
    if (upper != pattern) patterns += QLatin1Char(' ') + upper;
    QString name = wording_.Text(filter.name);
    const qsizetype open = name.lastIndexOf(QLatin1Char('('));
    if (open >= 0) name = name.left(open).trimmed();
    filters << QStringLiteral("%1 (%2)").arg(name, patterns);
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    const int selected = std::clamp(request.selectedFilter, 0, static_cast<int>(filters.size()) - 1);
    dialog.selectNameFilter(filters[selected]);
  }
  dialog.setDefaultSuffix(ToQt(request.defaultExtension));
  if (!request.initialPath.empty()) {
    dialog.selectFile(ToQt(request.initialPath));
  } else if (!request.initialFolder.empty()) {
    // The model folder, else the nearest folder above it that exists (the program's own).
    QString folder = QDir::cleanPath(ToQt(request.initialFolder));
    while (!QDir(folder).exists()) {
      const QString up = QFileInfo(folder).path();
      if (up == folder) break;
      folder = up;
    }
    dialog.setDirectory(folder);
  }

  OpenFileResult result;
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return result;
  const QString path = dialog.selectedFiles().first();
  result.chosen = true;
  // A path goes on as the system named it (UTF-8), not as a text for the report.
  const QByteArray utf8 = path.toUtf8();
  result.path.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  // A folder chosen as it is keeps its name.
  if (!QFileInfo(path).isDir()) {
    result.path = WithDefaultExtension(result.path, request.defaultExtension);
  }
  return result;
}

void QtDesktop::SetElementText(int controlId, std::string_view text) {
  // The port box holds names the operator typed or chose; every other element a text of the
  // system.
  window_.SetElementText(controlId, controlId == ctl::kPortBox ? ToQtLines(text) : wording_.Lines(text));
}

void QtDesktop::ShowElement(int controlId, bool shown) {
  if (QWidget* element = window_.Element(controlId)) element->setVisible(shown);
  // The prompt is fitted after the visibility has changed, so that it is measured against the new
  // state.
  if (controlId == ctl::kPortBox) window_.FitPrompt();
}

void QtDesktop::EnableElement(int controlId, bool enabled) {
  if (controlId == ctl::kNext || controlId == ctl::kBack) {
    window_.EnableButton(controlId, enabled);
    return;
  }
  if (QWidget* element = window_.Element(controlId)) element->setEnabled(enabled);
}

void QtDesktop::SetProgressRange(int low, int high) {
  // A high end below the low one is raised to it: 10 and 5 give the range 10 to 10.
  window_.progressBar()->setRange(low, std::max(low, high));
}

void QtDesktop::SetProgressPosition(int position) {
  QProgressBar* bar = window_.progressBar();
  // QProgressBar ignores a value outside its range, which would leave the bar at its old place.
  // Clamped, 120 in a range of 0 to 100 shows as full.
  bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
}

void QtDesktop::ClearPortList() {
  window_.portBox()->clear();
  window_.portBox()->setEditText(QString());
}

int QtDesktop::AddPortListItem(std::string_view item) {
  QComboBox* box = window_.portBox();
  // Adding to a list does not select anything, whatever Qt does with a first entry.
  const int selected = box->currentIndex();
  // Read before addItem, which may select the first entry and overwrite what was typed. It is put
  // back last, because setting the index to -1 empties the edit field.
  const QString typed = box->currentText();
  box->addItem(ToQt(item));
  if (selected == -1) {
    box->setCurrentIndex(-1);
    box->setEditText(typed);
  }
  return box->count() - 1;
}

void QtDesktop::SelectPortListItem(int index) {
  QComboBox* box = window_.portBox();
  // An index outside the list, such as -1, removes the selection.
  if (index < 0 || index >= box->count()) {
    box->setCurrentIndex(-1);
    return;
  }
  box->setCurrentIndex(index);
  box->setEditText(box->itemText(index));
}

void QtDesktop::SetPortBoxText(std::string_view text) { window_.portBox()->setEditText(ToQt(text)); }

std::string QtDesktop::PortBoxText() { return FromQt(window_.portBox()->currentText()); }

std::vector<std::string> QtDesktop::PortListItems() {
  std::vector<std::string> items;
  QComboBox* box = window_.portBox();
  for (int i = 0; i < box->count(); ++i) items.push_back(FromQt(box->itemText(i)));
  return items;
}

void QtDesktop::SetWindowTitle(std::string_view title) { window_.setWindowTitle(wording_.Text(title)); }

void QtDesktop::ShowMainWindow(bool shown) {
  if (shown) {
    window_.showNormal();
  } else {
    window_.hide();
  }
}

void QtDesktop::RepaintMainWindow() {
  // repaint draws at once instead of queueing; the events are pumped even while the window is
  // hidden.
  if (window_.isVisible()) window_.repaint();
  gate_.PumpEvents();
}

CursorKind QtDesktop::SetCursor(CursorKind cursor) {
  const CursorKind previous = cursor_;
  // Qt stacks override cursors, so one is pushed or popped only on a real change. Asking for Wait
  // twice pushes once, and a single restore brings the normal cursor back. The returned kind lets
  // a caller reinstate the earlier one.
  if (cursor != cursor_) {
    if (cursor == CursorKind::Wait) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
    cursor_ = cursor;
  }
  return previous;
}

void QtDesktop::OpenDocument(const std::string& path) {
  const QString file = ToQt(path);
  if (CanOpenHtml() && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return;
  QMessageBox box(&window_);
  box.setObjectName(QStringLiteral("noViewerBox"));
  box.setWindowTitle(window_.windowTitle());
  box.setIcon(QMessageBox::Information);
  box.setTextFormat(Qt::PlainText);
  box.setText(wording_.Lines("No program on this computer opens .htm files.\nThe report is saved as:\n{path}")
                  .replace(QStringLiteral("{path}"), file));
  box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  box.addButton(QMessageBox::Ok);
  KeepCaptionWhole(box);
  box.exec();
}

}  // namespace velunor::gui
