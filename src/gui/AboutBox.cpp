#include "gui/AboutBox.h"

#include <QtGui/QIcon>
#include <QtWidgets/QMessageBox>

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

void ShowAboutBox(QWidget* owner) {
  QMessageBox box(owner);
  box.setObjectName(QStringLiteral("aboutBox"));
  box.setWindowTitle(QStringLiteral("About ") + ToQt(kAppTitle));
  box.setTextFormat(Qt::PlainText);
  box.setText(AboutText());
  box.setIconPixmap(QIcon(ArtworkPath(kProgramIconName)).pixmap(64, 64));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

}  // namespace velunor::gui
