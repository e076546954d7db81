#include "gui/ButtonFit.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include <algorithm>
#include <map>
#include <vector>

namespace velunor::gui {

void FitButtonTexts(QWidget* window) {
  std::map<int, std::vector<QPushButton*>> rows;   // by their top edge
  for (QPushButton* button : window->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
    rows[button->y()].push_back(button);
  }
  for (auto& [top, row] : rows) {
    std::sort(row.begin(), row.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    const bool fromRight = row.back()->geometry().right() > window->width() * 4 / 5;
    int shift = 0;
    const auto fit = [&shift, fromRight](QPushButton* button) {
      QString text = button->text();
      text.remove(QLatin1Char('&'));
      const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
      const int needed = std::max(button->width(), button->fontMetrics().horizontalAdvance(text) + margins);
      const int grow = needed - button->width();
      const int x = fromRight ? button->x() - shift - grow : button->x() + shift;
      button->setGeometry(x, button->y(), needed, button->height());
      shift += grow;
    };
    if (fromRight) {
      std::for_each(row.rbegin(), row.rend(), fit);
    } else {
      std::for_each(row.begin(), row.end(), fit);
    }
  }
}

}  // namespace velunor::gui
