#include "gui/MainWindow.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "core/ControlIds.h"
#include "core/DialogTemplates.h"
#include "gui/Artwork.h"
#include "gui/ButtonFit.h"
#include "gui/QtText.h"
#include "gui/TemplateWidgets.h"

namespace velunor::gui {

namespace {

// The menu button stands in for the system menu: bottom left, where the buttons leave room.
constexpr TemplateControl kMenuButton{kNoId, ControlKind::Button, "Menu", 7, 200, 40, 14};

QLabel* MakePicture(QWidget* parent, const QString& resource, QSize size, bool sunken) {
  auto* picture = new QLabel(parent);
  if (sunken) picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  const QPixmap pixmap(resource);
  if (!pixmap.isNull()) {
    const QSize inner = size - QSize(2 * picture->frameWidth(), 2 * picture->frameWidth());
    picture->setPixmap(pixmap.scaled(inner, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  picture->setScaledContents(false);
  return picture;
}

}  // namespace

MainWindow::MainWindow(const GuiFonts& fonts, Wording wording, QWidget* parent)
    : QDialog(parent), fonts_(fonts), wording_(wording), units_(fonts.dialog) {
  const DialogTemplate& layout = *FindDialogTemplate(ctl::kMainWindowTemplate);
  setObjectName(QStringLiteral("mainWindow"));
  setFont(fonts.dialog);
  setWindowTitle(wording_.Text(layout.caption));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(QIcon(ArtworkPath(kProgramIconName)));
  setFixedSize(units_.X(layout.width), units_.Y(layout.height));

  for (const TemplateControl& control : layout.controls) MakeElement(control);
  back_ = qobject_cast<QPushButton*>(Element(ctl::kBack));
  next_ = qobject_cast<QPushButton*>(Element(ctl::kNext));
  auto* viewReport = qobject_cast<QPushButton*>(Element(ctl::kViewReport));
  auto* cancel = qobject_cast<QPushButton*>(Element(ctl::kCancel));
  connect(viewReport, &QPushButton::clicked, this, &MainWindow::viewReportPressed);
  connect(back_, &QPushButton::clicked, this, &MainWindow::backPressed);
  connect(next_, &QPushButton::clicked, this, &MainWindow::nextPressed);
  connect(cancel, &QPushButton::clicked, this, &QWidget::close);
  // The port box's edit field keeps Enter and Esc to itself; here they act on the window.
  portBox_->lineEdit()->installEventFilter(this);
  // Device paths are longer than the box: the list is as wide as its longest entry, and
  // the whole text shows as the box's tooltip.
  connect(portBox_->model(), &QAbstractItemModel::rowsInserted, this, &MainWindow::FitPortList);
  connect(portBox_->model(), &QAbstractItemModel::rowsRemoved, this, &MainWindow::FitPortList);
  connect(portBox_->model(), &QAbstractItemModel::modelReset, this, &MainWindow::FitPortList);
  connect(portBox_, &QComboBox::currentTextChanged, portBox_,
          [this](const QString& text) { portBox_->setToolTip(text); });

  // The system menu's items.
  menu_ = new QMenu(this);
  QStringList itemTexts;
  for (const MenuItem& item : MainWindowMenuItems()) {
    QAction* action = menu_->addAction(wording_.Text(item.text));
    itemTexts << action->text();
    if (item.command == ctl::kAboutCommand) {
      about_ = action;
      connect(action, &QAction::triggered, this, &MainWindow::aboutRequested);
    } else if (item.command == ctl::kOptionsCommand) {
      options_ = action;
      connect(action, &QAction::triggered, this, &MainWindow::optionsRequested);
    } else if (item.command == ctl::kVerifyCommand) {
      connect(action, &QAction::triggered, this, &MainWindow::verifyRequested);
    } else if (item.command == ctl::kRestoreCommand) {
      connect(action, &QAction::triggered, this, &MainWindow::restoreRequested);
    } else if (item.command == ctl::kStationCommand) {
      connect(action, &QAction::triggered, this, &MainWindow::stationRequested);
    }
  }
  menuButton_ = new QToolButton(this);
  menuButton_->setText(wording_.Text(kMenuButton.text));
  menuButton_->setToolTip(itemTexts.join(QStringLiteral(", ")));
  menuButton_->setMenu(menu_);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setAutoRaise(false);
  menuButton_->setGeometry(
      units_.Rect(kMenuButton.x, kMenuButton.y, kMenuButton.width, kMenuButton.height));
  menuButton_->setObjectName(QStringLiteral("menuButton"));

  // Tab order as in the template, the port box first.
  setTabOrder(portBox_, viewReport);
  setTabOrder(viewReport, back_);
  setTabOrder(back_, next_);
  setTabOrder(next_, cancel);
  setTabOrder(cancel, menuButton_);
  portBox_->setFocus();
  FitButtonTexts(this);
}

void MainWindow::MakeElement(const TemplateControl& control) {
  const QRect place = units_.Rect(control.x, control.y, control.width, control.height);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::Picture:
    case ControlKind::SunkenPicture:
      widget = MakePicture(this, ArtworkPath(control.text), place.size(),
                           control.kind == ControlKind::SunkenPicture);
      break;
    case ControlKind::ProgressBar:
      progress_ = new QProgressBar(this);
      progress_->setTextVisible(false);
      progress_->setRange(0, 100);
      progress_->setValue(0);
      widget = progress_;
      break;
    case ControlKind::ReadOnlyEdit:
      changeList_ = new QPlainTextEdit(this);
      if (*control.text != '\0') changeList_->setPlainText(wording_.Lines(control.text));
      changeList_->setReadOnly(true);
      changeList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      changeList_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
      widget = changeList_;
      break;
    case ControlKind::ComboBox:
      portBox_ = new QComboBox(this);
      portBox_->setEditable(true);
      portBox_->setInsertPolicy(QComboBox::NoInsert);
      portBox_->setDuplicatesEnabled(true);
      portBox_->lineEdit()->setMaxLength(32767);
      // No inline completion: "An" must stay "An" with "Anna" in the list, and Enter must
      // take what was typed. The list drops down as before.
      portBox_->setCompleter(nullptr);
      widget = portBox_;
      break;
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(wording_.Text(control.text), this);
      button->setDefault(control.kind == ControlKind::DefaultButton);
      widget = button;
      break;
    }
    case ControlKind::EtchedLine:
      widget = MakeEtchedLine(this);
      break;
    default:
      widget = MakeStaticText(this, wording_.Lines(control.text));
      break;
  }
  if (control.font == TemplateFont::Heading) widget->setFont(fonts_.heading);
  if (control.font == TemplateFont::StepHeading) widget->setFont(fonts_.stepHeading);
  widget->setGeometry(place);

  if (control.kind == ControlKind::EtchedLine) {
    widget->resize(widget->width(), std::max(2, widget->height()));
  }
  if (control.kind == ControlKind::ComboBox) {
    // The template's height includes the drop-down list; the box itself is one line high.
    const int boxHeight = portBox_->sizeHint().height();
    portBox_->resize(portBox_->width(), boxHeight);
    const int listRows = std::max(1, (place.height() - boxHeight) / std::max(1, boxHeight - 4));
    portBox_->setMaxVisibleItems(listRows);
    // Device paths ("/dev/serial/by-id/usb-...") are longer than the template's box: it
    // reaches as far right as the prompt above it.
    const TemplateControl* prompt =
        FindTemplateControl(*FindDialogTemplate(ctl::kMainWindowTemplate), ctl::kPrompt);
    if (prompt != nullptr) {
      const int right = units_.X(prompt->x + prompt->width);
      portBox_->resize(std::max(portBox_->width(), right - portBox_->x()), boxHeight);
    }
  }
  // A short prompt ("Please select COM port:") stands just over the port box, a long one
  // fills its place down to it.
  if (control.id == ctl::kPrompt) {
    static_cast<QLabel*>(widget)->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  }
  if (control.hidden) widget->hide();
  if (control.disabled) widget->setEnabled(false);
  if (control.id != kNoId) {
    widget->setObjectName(QStringLiteral("element%1").arg(control.id));
    elements_[control.id] = widget;
  }
}

void MainWindow::FitPortList() {
  const QFontMetrics metrics(portBox_->view()->font());
  int widest = 0;
  for (int i = 0; i < portBox_->count(); ++i) {
    widest = std::max(widest, metrics.horizontalAdvance(portBox_->itemText(i)));
  }
  const int chrome = 4 * metrics.averageCharWidth() +
                     portBox_->view()->verticalScrollBar()->sizeHint().width();
  portBox_->view()->setMinimumWidth(std::max(portBox_->width(), widest + chrome));
}

void MainWindow::SetOperationRunning(bool running) {
  if (running == running_) return;
  if (running) {
    nextWanted_ = next_->isEnabled();
    backWanted_ = back_->isEnabled();
    running_ = true;
    next_->setEnabled(false);
    back_->setEnabled(false);
    // Input to the window is discarded while the operation runs: Cancel shows it too.
    Element(ctl::kCancel)->setEnabled(false);
    return;
  }
  running_ = false;
  Element(ctl::kCancel)->setEnabled(true);
  back_->setEnabled(backWanted_);
  next_->setEnabled(nextWanted_);
  GiveBackFocus();
}

void MainWindow::EnableButton(int controlId, bool enabled) {
  QPushButton* button = controlId == ctl::kNext ? next_ : controlId == ctl::kBack ? back_ : nullptr;
  if (button == nullptr) return;
  if (running_) {
    (button == next_ ? nextWanted_ : backWanted_) = enabled;
    return;
  }
  button->setEnabled(enabled);
  if (button == next_ && enabled) GiveBackFocus();
}

void MainWindow::GiveBackFocus() {
  if (!portBox_->isHidden() && portBox_->isEnabled()) {
    portBox_->setFocus();
    return;
  }
  // Disabling Next moves the focus on to Cancel; when Next comes back, so does the focus,
  // so that Enter never ends the program unasked.
  QWidget* focused = focusWidget();
  if (next_->isEnabled() && (focused == nullptr || focused == Element(ctl::kCancel) ||
                             focused == menuButton_ || focused->isHidden())) {
    next_->setFocus();
  }
}

QWidget* MainWindow::Element(int controlId) const {
  const auto found = elements_.find(controlId);
  return found == elements_.end() ? nullptr : found->second;
}

void MainWindow::SetElementText(int controlId, const QString& text) {
  QWidget* element = Element(controlId);
  if (!element) return;
  if (auto* label = qobject_cast<QLabel*>(element)) {
    if (label->pixmap().isNull()) label->setText(text);
    if (controlId == ctl::kPrompt) FitPrompt();
    if (controlId == ctl::kStatusLine) FitStatusLine();
  } else if (auto* button = qobject_cast<QAbstractButton*>(element)) {
    button->setText(text);
    FitButtonTexts(this);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(element)) {
    edit->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(element)) {
    combo->setEditText(text);
  }
}

// The finished page says how the run ended where the prompt is; a statement longer than the
// prompt's place takes the room down to "View report", which the hidden port box leaves.
void MainWindow::FitPrompt() {
  auto* prompt = static_cast<QLabel*>(Element(ctl::kPrompt));
  const DialogTemplate& layout = *FindDialogTemplate(ctl::kMainWindowTemplate);
  const TemplateControl* place = FindTemplateControl(layout, ctl::kPrompt);
  const TemplateControl* below = FindTemplateControl(layout, ctl::kViewReport);
  if (place == nullptr || below == nullptr) return;
  int height = units_.Y(place->height);
  const TemplateControl* box = FindTemplateControl(layout, ctl::kPortBox);
  if (portBox_->isHidden()) {
    const int room = units_.Y(below->y) - 2 - prompt->y();
    height = std::clamp(prompt->heightForWidth(prompt->width()), height, std::max(height, room));
  } else if (box != nullptr) {
    // A prompt longer than its place (another language's) takes room down to "View report"
    // and the port box moves below it.
    // Down to "View report", or to the line over the wizard's buttons while it is hidden.
    const TemplateControl* buttons = FindTemplateControl(layout, ctl::kBack);
    const int floor = Element(ctl::kViewReport)->isHidden() && buttons != nullptr
                          ? units_.Y(buttons->y - 8)
                          : units_.Y(below->y);
    const int boxGap = units_.Y(box->y) - units_.Y(place->y + place->height);
    const int room = floor - 2 - portBox_->height() - boxGap - prompt->y();
    height = std::clamp(prompt->heightForWidth(prompt->width()), height, std::max(height, room));
    portBox_->move(portBox_->x(), std::max(units_.Y(box->y), prompt->y() + height + boxGap));
  }
  prompt->resize(prompt->width(), height);
}

// A status text longer than its two lines (another language's) takes the room it needs
// from the change list and the progress bar below it, which move down; a shorter one gives
// it back.
void MainWindow::FitStatusLine() {
  auto* status = static_cast<QLabel*>(Element(ctl::kStatusLine));
  const DialogTemplate& layout = *FindDialogTemplate(ctl::kMainWindowTemplate);
  const TemplateControl* place = FindTemplateControl(layout, ctl::kStatusLine);
  if (place == nullptr) return;
  const int height = std::max(units_.Y(place->height), status->heightForWidth(status->width()));
  status->resize(status->width(), height);
  const int extra = height - units_.Y(place->height);
  for (int id : {ctl::kProgressBar, ctl::kChangeListBox}) {
    const TemplateControl* below = FindTemplateControl(layout, id);
    QWidget* element = Element(id);
    if (below == nullptr || element == nullptr) continue;
    const QRect home = units_.Rect(below->x, below->y, below->width, below->height);
    element->setGeometry(home.x(), home.y() + extra, home.width(),
                         id == ctl::kChangeListBox ? home.height() - extra : home.height());
  }
}

void MainWindow::CentreOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closed();
}

void MainWindow::reject() { close(); }

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == portBox_->lineEdit() && event->type() == QEvent::KeyPress &&
      !portBox_->view()->isVisible()) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (next_->isEnabled() && next_->isVisible()) next_->click();
      return true;
    }
    if (key == Qt::Key_Escape) {
      close();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  menu_->popup(event->globalPos());
  event->accept();
}

bool MainWindow::event(QEvent* event) {
  // Gaining or losing activation puts the keyboard focus on the port box.
  if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
    portBox_->setFocus();
  }
  return QDialog::event(event);
}

}  // namespace velunor::gui
