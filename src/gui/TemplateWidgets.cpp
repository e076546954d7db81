/*
 * Builds bare widgets owned by their parent; placing them is left to the caller.
 */
#include "gui/TemplateWidgets.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>

namespace velunor::gui {

QLabel* MakeStaticText(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  // Without this, Qt would render text that looks like HTML as markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

QFrame* MakeEtchedLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace velunor::gui
