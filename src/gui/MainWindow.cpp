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
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "core/ControlIds.h"
#include "gui/QtText.h"

namespace velunor::gui {

const char* const kConverterWarning =
    "! DO NOT USE USB->RS-232 CONVERTERS !\rOnly standard serial ports, and PCI RS-232 boards "
    "can be used with this utility. \r\rPlease select COM port:";

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 222;
constexpr int kEtchedLineId = -2;
constexpr int kMenuButtonId = -3;

QLabel* MakeStatic(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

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

MainWindow::MainWindow(const GuiFonts& fonts, QWidget* parent)
    : QDialog(parent), fonts_(fonts), units_(fonts.dialog) {
  setObjectName(QStringLiteral("mainWindow"));
  setFont(fonts.dialog);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setWindowIcon(QIcon(QStringLiteral(":/velunor/velunor-updater.png")));
  setFixedSize(units_.X(kWidth), units_.Y(kHeight));

  // The side picture first, so that the small picture lies over it.
  auto* side = MakePicture(this, QStringLiteral(":/velunor/side-picture.png"),
                           units_.Rect(0, 0, 111, 193).size(), true);
  Place(side, ctl::kSidePicture, 0, 0, 111, 193);
  auto* small = MakePicture(this, QStringLiteral(":/velunor/small-picture.png"),
                            units_.Rect(58, 11, 41, 38).size(), false);
  Place(small, ctl::kSmallPicture, 58, 11, 41, 38);

  heading_ = MakeStatic(this, QString());
  heading_->setFont(fonts.heading);
  Place(heading_, ctl::kHeading, 122, 7, 195, 37);

  status_ = MakeStatic(this, QString());
  Place(status_, ctl::kStatusLine, 122, 47, 195, 21);

  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  Place(progress_, ctl::kProgressBar, 122, 71, 195, 14);
  progress_->hide();

  changeList_ = new QPlainTextEdit(this);
  changeList_->setReadOnly(true);
  changeList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  changeList_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Place(changeList_, ctl::kChangeListBox, 121, 69, 195, 98);
  changeList_->hide();

  prompt_ = MakeStatic(this, ToQtLines(kConverterWarning));
  Place(prompt_, ctl::kPrompt, 122, 86, 180, 43);

  portBox_ = new QComboBox(this);
  portBox_->setEditable(true);
  portBox_->setInsertPolicy(QComboBox::NoInsert);
  portBox_->setDuplicatesEnabled(true);
  portBox_->lineEdit()->setMaxLength(32767);
  Place(portBox_, ctl::kPortBox, 132, 132, 68, 73);
  // The template's height includes the drop-down list; the box itself is one line high.
  const int boxHeight = portBox_->sizeHint().height();
  portBox_->resize(portBox_->width(), boxHeight);
  const int listRows = std::max(1, (units_.Y(73) - boxHeight) / std::max(1, boxHeight - 4));
  portBox_->setMaxVisibleItems(listRows);
  // The port box's edit field keeps Enter and Esc to itself; here they act on the window.
  portBox_->lineEdit()->installEventFilter(this);

  viewReport_ = new QPushButton(QStringLiteral("View report"), this);
  Place(viewReport_, ctl::kViewReport, 122, 174, 50, 14);
  viewReport_->hide();
  connect(viewReport_, &QPushButton::clicked, this, &MainWindow::viewReportPressed);

  back_ = new QPushButton(QStringLiteral("< Back"), this);
  Place(back_, ctl::kBack, 158, 200, 50, 14);
  back_->setEnabled(false);
  connect(back_, &QPushButton::clicked, this, &MainWindow::backPressed);

  next_ = new QPushButton(QStringLiteral("&Next >"), this);
  next_->setDefault(true);
  Place(next_, ctl::kNext, 208, 200, 50, 14);
  connect(next_, &QPushButton::clicked, this, &MainWindow::nextPressed);

  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  Place(cancel_, ctl::kCancel, 266, 200, 50, 14);
  connect(cancel_, &QPushButton::clicked, this, &QWidget::close);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  Place(line, kEtchedLineId, 0, 192, 329, 1);
  line->resize(line->width(), std::max(2, line->height()));

  // The system menu's items.
  menu_ = new QMenu(this);
  about_ = menu_->addAction(QStringLiteral("About"));
  options_ = menu_->addAction(QStringLiteral("Options"));
  connect(about_, &QAction::triggered, this, &MainWindow::aboutRequested);
  connect(options_, &QAction::triggered, this, &MainWindow::optionsRequested);
  menuButton_ = new QToolButton(this);
  menuButton_->setText(QStringLiteral("Menu"));
  menuButton_->setToolTip(QStringLiteral("About, Options"));
  menuButton_->setMenu(menu_);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setAutoRaise(false);
  Place(menuButton_, kMenuButtonId, 7, 200, 40, 14);

  // Tab order as in the template, the port box first.
  setTabOrder(portBox_, viewReport_);
  setTabOrder(viewReport_, back_);
  setTabOrder(back_, next_);
  setTabOrder(next_, cancel_);
  setTabOrder(cancel_, menuButton_);
  portBox_->setFocus();
}

void MainWindow::Place(QWidget* widget, int id, int x, int y, int width, int height) {
  widget->setGeometry(units_.Rect(x, y, width, height));
  widget->setObjectName(QStringLiteral("element%1").arg(id));
  elements_[id] = widget;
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
  } else if (auto* button = qobject_cast<QAbstractButton*>(element)) {
    button->setText(text);
  } else if (auto* edit = qobject_cast<QPlainTextEdit*>(element)) {
    edit->setPlainText(text);
  } else if (auto* combo = qobject_cast<QComboBox*>(element)) {
    combo->setEditText(text);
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
