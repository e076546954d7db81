// The desktop wizard in German and in the pseudo-language (every text 40 % longer and
// accented): a production update through every page and dialog, each one photographed
// (<build>/screenshots/<language>-<page>.png) and checked that every label, check box,
// radio button and button shows its whole text in its control.
#include <QtGui/QFontMetrics>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiWizard.h"
#include "core/ControlIds.h"
#include "core/Language.h"
#include "gui/MainWindow.h"
#include "gui/ModelDialog.h"
#include "gui/QtText.h"
#include "sim/SyntheticCod.h"

namespace velunor::test {
namespace {

// The room a control's text has, in pixels: a check box or radio button less its indicator,
// a button less its frame.
int TextRoom(const QWidget* widget) {
  const QStyle* style = widget->style();
  if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
    const bool check = qobject_cast<const QCheckBox*>(widget) != nullptr;
    return widget->width() -
           style->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth) -
           style->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing);
  }
  if (qobject_cast<const QPushButton*>(widget)) {
    return widget->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
  }
  return widget->width();
}

// The texts of `window` that do not fit their controls: one line each, wider than the
// control; a word-wrapped label whose lines need more height than it has.
std::vector<std::string> ClippedTexts(QWidget* window) {
  std::vector<std::string> clipped;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window)) continue;
    QString text;
    bool wraps = false;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      text = label->text();
      wraps = label->wordWrap();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      if (qobject_cast<QPushButton*>(widget) == nullptr && qobject_cast<QCheckBox*>(widget) == nullptr &&
          qobject_cast<QRadioButton*>(widget) == nullptr) {
        continue;   // the menu button draws an arrow
      }
      text = button->text();
      text.remove(QLatin1Char('&'));
    } else {
      continue;
    }
    if (text.isEmpty()) continue;
    const QFontMetrics metrics(widget->font());
    const int room = TextRoom(widget);
    bool fits = true;
    if (wraps) {
      // As the label lays its lines out.
      fits = widget->heightForWidth(widget->width()) <= widget->height();
    } else {
      for (const QString& line : text.split(QLatin1Char('\n'))) {
        fits = fits && metrics.horizontalAdvance(line) <= room;
      }
      fits = fits && metrics.height() * (text.count(QLatin1Char('\n')) + 1) <= widget->height() + 1;
    }
    if (!fits) {
      clipped.push_back(widget->objectName().toStdString() + " (needs " +
                        std::to_string(wraps ? widget->heightForWidth(widget->width()) : metrics.height()) +
                        ", has " + std::to_string(widget->height()) + "): " + text.toStdString());
    }
  }
  // Texts that lie over one another (a group box holds its fields, and is left out).
  std::vector<QWidget*> texts;
  for (QWidget* widget : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const bool text = qobject_cast<QLabel*>(widget) || qobject_cast<QPushButton*>(widget) ||
                      qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget) ||
                      qobject_cast<QLineEdit*>(widget);
    const auto* label = qobject_cast<QLabel*>(widget);
    // The pictures lie over one another by design; an empty label shows nothing.
    if (text && widget->isVisibleTo(window) && !(label && (label->text().isEmpty() || !label->pixmap().isNull()))) {
      texts.push_back(widget);
    }
  }
  for (std::size_t a = 0; a < texts.size(); ++a) {
    for (std::size_t b = a + 1; b < texts.size(); ++b) {
      // Dialog units round to pixels: controls the template sets edge to edge may share one.
      const QRect both = texts[a]->geometry().intersected(texts[b]->geometry());
      if (both.width() > 2 && both.height() > 2) {
        const auto name = [](const QWidget* w) {
          const QRect r = w->geometry();
          const auto* label = qobject_cast<const QLabel*>(w);
          return (label ? label->text() : w->objectName()).toStdString() + " (" + std::to_string(r.x()) + "," +
                 std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
        };
        clipped.push_back("overlap: " + name(texts[a]) + " and " + name(texts[b]));
      }
    }
  }
  return clipped;
}

struct Snapshot {
  std::string language;
  std::vector<std::string> clipped;
  void Take(QWidget* window, const std::string& page) {
    GuiWizard::Snap(window, language + "-" + page);
    for (const std::string& c : ClippedTexts(window)) clipped.push_back(page + " | " + c);
  }
};

void Walk(Language language, Snapshot& shots) {
  GuiWizard w(language);
  SyntheticCod fresh;
  fresh.size = 4000;
  fresh.serial = 0;
  w.plc.LoadProgram(fresh.Build());
  w.PutDefaultCod(1234, fresh.Build());
  shots.Take(&w.app.window(), "main-page-0");

  w.app.window().optionsAction()->trigger();
  gui::ModelDialog* options = w.app.OptionsWindows().back();
  shots.Take(options, "options");
  auto* production = qobject_cast<QCheckBox*>(options->ControlWidget(kOptionsProductionId));
  Click(production);
  Click(options->ControlWidget(kOptionsOkId));

  w.ClickNext();
  shots.Take(&w.app.window(), "main-page-5");
  TypeInto(w.app.window().portBox()->lineEdit(), "Anna");

  w.driver.Expect("configuration", [&shots](QWidget* modal) {
    gui::ModelDialog* dialog = AsDialog(modal, kConfigDialogTemplate);
    ASSERT_NE(dialog, nullptr);
    QWidget* next = dialog->ControlWidget(kConfigNextId);
    for (int page = 0; page < 6; ++page) {
      shots.Take(dialog, "dialog-106-page-" + std::to_string(page));
      Click(dialog->ControlWidget(kConfigRadioIds[0]));
      Click(next);
    }
    shots.Take(dialog, "dialog-106-page-6");
    Click(next);
    shots.Take(dialog, "dialog-106-result");
    Click(next);
  });
  w.driver.Expect("serial number", [&shots](QWidget* modal) {
    gui::ModelDialog* dialog = AsDialog(modal, kSerialDialogTemplate);
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog->ControlWidget(kSerialEditId), "1234");
    TypeInto(dialog->ControlWidget(kCustomerEditId), "Klinik Nord");
    shots.Take(dialog, "dialog-105");
    Click(dialog->ControlWidget(kSerialNextId));
  });
  w.driver.Expect("parameters", [&w, &shots](QWidget* modal) {
    gui::ModelDialog* dialog = AsDialog(modal, kParamDialogTemplate);
    ASSERT_NE(dialog, nullptr);
    w.driver.Expect("more info", [&shots](QWidget* box) {
      shots.Take(box, "box-more-info");
      ClickBoxButton(box, QMessageBox::Ok);
    });
    Click(dialog->ControlWidget(kParamMoreInfoId));
    TypeInto(dialog->ControlWidget(kParamEditIdBase), "x");
    Click(dialog->ControlWidget(kParamNextId));   // refused: the hint shows
    shots.Take(dialog, "dialog-107-refused");
    TypeInto(dialog->ControlWidget(kParamEditIdBase), "250");
    shots.Take(dialog, "dialog-107");
    Click(dialog->ControlWidget(kParamNextId));
  });
  w.ClickNext();
  EXPECT_TRUE(w.driver.unexpected.empty()) << w.driver.unexpected.front();
  EXPECT_TRUE(w.driver.Done()) << w.driver.remaining().front();
  shots.Take(&w.app.window(), "main-page-10");
  w.ClickNext();
  EXPECT_EQ(w.session.state.wizard.wizardState, WizardState::Finished);
  shots.Take(&w.app.window(), "main-page-20");
}

class LanguageWalk : public ::testing::TestWithParam<Language> {};

TEST_P(LanguageWalk, EveryPageAndDialogShowsItsWholeTexts) {
  Snapshot shots{std::string(LanguageCode(GetParam())), {}};
  Walk(GetParam(), shots);
  for (const std::string& c : shots.clipped) ADD_FAILURE() << "clipped: " << c;
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalk, ::testing::Values(Language::German, Language::Pseudo),
                         [](const auto& info) { return std::string(LanguageCode(info.param)); });

}  // namespace
}  // namespace velunor::test
