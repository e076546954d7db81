#include "gui/AboutBox.h"

#include <QtGui/QIcon>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QSpacerItem>

#include "core/SessionState.h"
#include "core/Version.h"
#include "gui/Artwork.h"
#include "gui/QtText.h"
#include "log/Settings.h"

namespace velunor::gui {

QString AboutText() {
  return ToQt(kAppTitle) + QStringLiteral("\nVersion: ") + ToQt(GetVersionString()) +
         QLatin1Char('\n') + ToQt(kAboutMakerLine);
}

namespace {

// What a title bar takes beside its text: the icon and the close, minimise and maximise
// buttons of common window managers.
constexpr int kTitleBarChrome = 160;

}  // namespace

void ShowAboutBox(QWidget* owner) {
  QMessageBox box(owner);
  box.setObjectName(QStringLiteral("aboutBox"));
  box.setWindowTitle(QStringLiteral("About ") + ToQt(kAppTitle));
  box.setTextFormat(Qt::PlainText);
  box.setText(AboutText());
  box.setIconPixmap(QIcon(ArtworkPath(kProgramIconName)).pixmap(64, 64));
  box.setStandardButtons(QMessageBox::Ok);
  // A message box is as wide as its text; the title bar would cut "About Velunor
  // Downloader". Room for the title and the window's buttons beside it.
  const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                             .horizontalAdvance(box.windowTitle()) +
                         kTitleBarChrome;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.exec();
}

}  // namespace velunor::gui
