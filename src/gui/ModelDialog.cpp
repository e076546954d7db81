#include "gui/ModelDialog.h"

#include <QtCore/QEvent>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <algorithm>
#include <map>
#include <vector>

#include "core/ControlIds.h"
#include "core/SessionState.h"
#include "gui/ButtonFit.h"
#include "gui/InputGate.h"
#include "gui/QtText.h"
#include "gui/TemplateWidgets.h"

namespace velunor::gui {

namespace {

constexpr DialogTemplate kNoTemplate{0, "", 330, 222, false, {}};

const DialogTemplate& TemplateFor(int templateId) {
  const DialogTemplate* found = FindDialogTemplate(templateId);
  return found ? *found : kNoTemplate;
}

// A control whose text has a mnemonic ("&Next >") shows it underlined; a static text shows
// an "&" as it is.
void SetControlText(QWidget* widget, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->text() != text) label->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    if (edit->text() != text) edit->setText(text);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(text);
  }
}

// Radio buttons and check boxes take a click anywhere in their place, as the template's
// controls do, not only on the indicator and the text.
class PlaceRadioButton final : public QRadioButton {
 public:
  using QRadioButton::QRadioButton;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

class PlaceCheckBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

ModelDialog::ModelDialog(DialogModel& model, const GuiFonts& fonts, Wording wording, QWidget* owner,
                         InputGate* gate)
    : QDialog(owner),
      DrawnDialog(model, gate),
      model_(model),
      fonts_(fonts),
      wording_(wording),
      templateId_(model.TemplateId()),
      units_(fonts.dialog) {
  Build();
}

ModelDialog::ModelDialog(std::unique_ptr<DialogModel> model, const GuiFonts& fonts, Wording wording,
                         QWidget* owner, InputGate* gate)
    : QDialog(owner),
      DrawnDialog(*model, gate),
      ownedModel_(std::move(model)),
      model_(*ownedModel_),
      fonts_(fonts),
      wording_(wording),
      templateId_(model_.TemplateId()),
      units_(fonts.dialog) {
  Build();
}

ModelDialog::~ModelDialog() = default;

void ModelDialog::Build() {
  const DialogTemplate& layout = TemplateFor(templateId_);
  setObjectName(QStringLiteral("dialog%1").arg(templateId_));
  setFont(fonts_.dialog);
  setWindowTitle(wording_.Text(layout.caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setSizeGripEnabled(false);

  for (const TemplateControl& control : layout.controls) {
    const QRect place = units_.Rect(control.x, control.y, control.width, control.height);
    QWidget* widget = MakeControl(control.id, control.kind, wording_.Text(control.text), place,
                                  control.font == TemplateFont::StepHeading);
    if (control.hidden) widget->hide();
    if (control.disabled) widget->setEnabled(false);
  }

  setFixedSize(units_.X(layout.width), units_.Y(layout.height));

  // In the configuration wizard Enter always means Next, whichever button has the focus:
  // a page that hides the focused option would otherwise hand the focus, and Enter, to
  // "< Back".
  if (templateId_ == kConfigDialogTemplate) {
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  }
}

void ModelDialog::FocusFirstOption() {
  for (int id : order_) {
    const ControlKind kind = kinds_[id];
    if (kind != ControlKind::RadioButton && kind != ControlKind::CheckBox) continue;
    QWidget* widget = controls_[id];
    if (!widget->isHidden() && widget->isEnabled()) {
      widget->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  if (QWidget* next = ControlWidget(kConfigNextId)) next->setFocus(Qt::TabFocusReason);
}

QWidget* ModelDialog::MakeControl(int id, ControlKind kind, const QString& text, const QRect& place,
                                  bool stepHeading) {
  QWidget* widget = nullptr;
  switch (kind) {
    case ControlKind::Edit: {
      auto* edit = new QLineEdit(text, this);
      widget = edit;
      break;
    }
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
      auto* button = new QPushButton(text, this);
      button->setDefault(kind == ControlKind::DefaultButton);
      connect(button, &QPushButton::clicked, this, [this, id] { Press(id); });
      widget = button;
      break;
    }
    case ControlKind::RadioButton:
      widget = new PlaceRadioButton(text, this);
      break;
    case ControlKind::CheckBox:
      widget = new PlaceCheckBox(text, this);
      break;
    case ControlKind::GroupBox:
      widget = new QGroupBox(text, this);
      break;
    case ControlKind::EtchedLine:
      widget = MakeEtchedLine(this);
      break;
    default:   // a static text; the dialogs have none of the main window's other kinds
      widget = MakeStaticText(this, text);
      break;
  }
  // The step heading's bold font first: the width a text needs is measured in its own font.
  if (stepHeading) widget->setFont(fonts_.stepHeading);
  QRect geometry = place;
  // A text of one line keeps to one line and takes the width the desktop font needs.
  if (qobject_cast<QLabel*>(widget) && place.height() < 2 * fontMetrics().height()) {
    auto* label = static_cast<QLabel*>(widget);
    label->setWordWrap(false);
    geometry.setWidth(std::max(place.width(), label->sizeHint().width()));
  }
  if (kind == ControlKind::EtchedLine) geometry.setHeight(std::max(2, place.height()));
  if (kind == ControlKind::RadioButton || kind == ControlKind::CheckBox) {
    geometry.setWidth(std::max(place.width(), widget->sizeHint().width()));
  }
  widget->setGeometry(geometry);
  if (id != kNoId) {
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    controls_[id] = widget;
    kinds_[id] = kind;
    order_.push_back(id);
  }
  return widget;
}

QWidget* ModelDialog::ControlWidget(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second;
}

bool ModelDialog::OpenModel() {
  model_.Init();
  if (!model_.Ended()) model_.Activate();
  Refresh();
  if (templateId_ == kConfigDialogTemplate) FocusFirstOption();
  // The parameter editor starts in its first field (DM20), where the typing is done.
  if (templateId_ == kParamDialogTemplate) {
    for (int row = 0; row < static_cast<int>(kParamTableRows); ++row) {
      auto* field = qobject_cast<QLineEdit*>(ControlWidget(kParamEditIdBase + row));
      if (field == nullptr || !field->isEnabled()) continue;
      field->setFocus(Qt::TabFocusReason);
      field->selectAll();
      break;
    }
  }
  return !model_.Ended();
}

// The configuration pages number their options "&1. ..": the digit alone chooses one, as
// Alt with the digit does.
bool ModelDialog::ChooseOptionByDigit(QChar digit) {
  const QString mnemonic = QLatin1Char('&') + digit;
  for (int id : order_) {
    const ControlKind kind = kinds_[id];
    if (kind != ControlKind::RadioButton && kind != ControlKind::CheckBox) continue;
    auto* option = static_cast<QAbstractButton*>(controls_[id]);
    if (option->isHidden() || !option->isEnabled() || !option->text().startsWith(mnemonic)) continue;
    option->setFocus(Qt::ShortcutFocusReason);
    option->click();
    return true;
  }
  return false;
}

void ModelDialog::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (templateId_ == kConfigDialogTemplate && modifiers == Qt::NoModifier && text.size() == 1 &&
      text[0].isDigit() && ChooseOptionByDigit(text[0])) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The parameter rows come as pixel places with the label two pixels above its field: each
// field takes the height its font needs within the row, and its label stands beside it on
// the same line, vertically centred as the field's text is.
void ModelDialog::AlignParameterRows() {
  if (aligned_) return;
  QWidget* first = ControlWidget(kParamEditIdBase);
  QWidget* second = ControlWidget(kParamEditIdBase + 1);
  if (first == nullptr) return;
  aligned_ = true;
  const int pitch = second ? second->y() - first->y() : first->sizeHint().height() + 4;
  for (int row = 0; row < static_cast<int>(kParamTableRows); ++row) {
    auto* edit = qobject_cast<QLineEdit*>(ControlWidget(kParamEditIdBase + row));
    auto* label = qobject_cast<QLabel*>(ControlWidget(kParamLabelIdBase + row));
    if (edit == nullptr || label == nullptr) continue;
    const int height = std::max(edit->height(), std::min(edit->sizeHint().height(), pitch - 2));
    const int centre = edit->geometry().center().y();
    edit->setGeometry(edit->x(), centre - height / 2, edit->width(), height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(label->x(), edit->y(), label->width(), edit->height());
  }
}

int ModelDialog::RunModal() {
  if (OpenModel()) exec();
  return model_.Result();
}

void ModelDialog::Refresh() {
  // Controls the model made at run time (the parameter rows) appear at their pixel places.
  for (auto& [id, state] : model_.controls) {
    if (controls_.count(id) || !state.pixelRect) continue;
    const PixelRect& r = *state.pixelRect;
    QWidget* widget = MakeControl(id, state.kind, QString(),
                                  units_.ScaleTemplatePixels(r.x, r.y, r.width, r.height), false);
    widget->show();
  }

  if (templateId_ == kParamDialogTemplate) AlignParameterRows();
  if (!model_.caption.empty()) setWindowTitle(wording_.Text(model_.caption));
  for (auto& [id, widget] : controls_) {
    const auto found = model_.controls.find(id);
    if (found == model_.controls.end()) continue;
    const ControlState& state = found->second;
    const ControlKind kind = kinds_[id];
    // An edit field holds what the operator typed; every other control a text of the system.
    SetControlText(widget, kind == ControlKind::Edit ? ToQtLines(state.text) : wording_.Lines(state.text));
    widget->setEnabled(state.enabled);
    if (kind == ControlKind::RadioButton) {
      // An automatic radio button cannot be turned off while it is exclusive.
      auto* radio = static_cast<QRadioButton*>(widget);
      radio->setAutoExclusive(false);
      radio->setChecked(state.checked);
      radio->setAutoExclusive(true);
    } else if (kind == ControlKind::CheckBox) {
      static_cast<QCheckBox*>(widget)->setChecked(state.checked);
    }
    if (state.stepHeadingFont) widget->setFont(fonts_.stepHeading);
    if (kind == ControlKind::RadioButton || kind == ControlKind::CheckBox) {
      widget->resize(std::max(widget->width(), widget->sizeHint().width()), widget->height());
    }
    widget->setVisible(state.visible);
  }

  // A refused parameter entry: its field takes the focus with the text selected.
  if (templateId_ == kParamDialogTemplate && model_.focusControl != kNoId) {
    if (auto* edit = qobject_cast<QLineEdit*>(ControlWidget(model_.focusControl))) {
      edit->setFocus(Qt::OtherFocusReason);
      edit->selectAll();
    }
    model_.focusControl = kNoId;
  }

  // A text widened for its language pushes what follows it on its line to the right, so
  // the two stay clear of each other.
  std::vector<QWidget*> texts;
  for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (widget->isVisibleTo(this) && qobject_cast<QPushButton*>(widget) == nullptr &&
        qobject_cast<QGroupBox*>(widget) == nullptr && widget->metaObject() != &QFrame::staticMetaObject) {
      texts.push_back(widget);
    }
  }
  std::sort(texts.begin(), texts.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  for (std::size_t k = 0; k < texts.size(); ++k) {
    for (std::size_t n = k + 1; n < texts.size(); ++n) {
      QWidget* left = texts[k];
      QWidget* right = texts[n];
      const bool level = left->y() < right->y() + right->height() && right->y() < left->y() + left->height();
      if (level && left->x() < right->x() && left->x() + left->width() > right->x()) {
        right->move(left->x() + left->width() + units_.X(2), right->y());
      }
    }
  }

  // The Options dialog's log check box names the real log path: the dialog grows so that the
  // whole text shows, and the button column moves right with the dialog's edge. The version
  // text stays clear of its label.
  if (templateId_ == kOptionsDialogTemplate) {
    if (QWidget* version = ControlWidget(kOptionsVersionId)) {
      for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label == version || label->y() != version->y()) continue;
        if (label->geometry().right() >= version->x()) {
          version->move(label->geometry().right() + 1, version->y());
        }
      }
    }
    const DialogTemplate& layout = TemplateFor(templateId_);
    const TemplateControl* ok = FindTemplateControl(layout, kOptionsOkId);
    if (ok) {
      // Every text left of the buttons, the log path's and those of another language alike.
      const int buttonColumn = units_.X(ok->x);
      const int gap = units_.X(4);
      std::vector<QWidget*> buttons;
      for (auto& [id, widget] : controls_) {
        if (kinds_[id] == ControlKind::Button || kinds_[id] == ControlKind::DefaultButton) {
          buttons.push_back(widget);
        }
      }
      // A text beside a button (level with it) must end before the button column.
      const auto besideButton = [&buttons](const QWidget* widget) {
        return std::any_of(buttons.begin(), buttons.end(), [widget](const QWidget* button) {
          return widget->y() < button->y() + button->height() && button->y() < widget->y() + widget->height();
        });
      };
      int overlap = 0;
      for (QWidget* widget : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (std::find(buttons.begin(), buttons.end(), widget) != buttons.end()) continue;
        if (widget->x() >= buttonColumn || !besideButton(widget)) continue;
        overlap = std::max(overlap, widget->x() + widget->width() + gap - buttonColumn);
      }
      const int shift = std::max(0, overlap);
      const int width = units_.X(layout.width) + shift;
      if (width != this->width()) {
        for (auto& [id, widget] : controls_) {
          if (kinds_[id] == ControlKind::Button || kinds_[id] == ControlKind::DefaultButton) {
            widget->move(buttonColumn + shift, widget->y());
          }
        }
        setFixedSize(width, height());
      }
    }
  }
  FitButtonTexts(this);
  // A text the model placed beside the buttons (the parameter hint) ends before a button
  // that grew towards it, on more lines where it must.
  for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
    for (QPushButton* button : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
      const bool level = label->y() < button->y() + button->height() && button->y() < label->y() + label->height();
      if (!level || !label->isVisibleTo(this) || label->x() >= button->x() ||
          label->x() + label->width() <= button->x()) {
        continue;
      }
      label->setWordWrap(true);
      label->resize(button->x() - units_.X(2) - label->x(), label->height());
    }
  }
}

void ModelDialog::WriteBack() {
  for (auto& [id, widget] : controls_) {
    const ControlKind kind = kinds_[id];
    if (kind != ControlKind::Edit && kind != ControlKind::RadioButton &&
        kind != ControlKind::CheckBox) {
      continue;
    }
    const bool known = model_.controls.count(id) != 0;
    ControlState& state = model_.Control(id);
    if (!known) {
      state.kind = kind;
      state.visible = !widget->isHidden();
      state.enabled = widget->isEnabled();
    }
    if (kind == ControlKind::Edit) {
      state.text = FromQt(static_cast<QLineEdit*>(widget)->text());
    } else {
      state.checked = static_cast<QAbstractButton*>(widget)->isChecked();
      if (!known) state.text = FromQt(static_cast<QAbstractButton*>(widget)->text());
    }
  }
}

void ModelDialog::AfterPress(int controlId) {
  // After a download the focus leaves Download for OK, so that Return does not start a
  // second one.
  if (templateId_ == kOptionsDialogTemplate && controlId == kOptionsDownloadId) {
    if (QWidget* ok = ControlWidget(kOptionsOkId)) ok->setFocus(Qt::OtherFocusReason);
  }
  // A new page of the configuration wizard: the focus starts on its first option.
  if (templateId_ == kConfigDialogTemplate &&
      (controlId == kConfigNextId || controlId == kConfigBackId)) {
    FocusFirstOption();
  }
}

void ModelDialog::Finish(int result) { done(result); }

void ModelDialog::reject() { Press(kDialogCancelId); }

void ModelDialog::closeEvent(QCloseEvent* event) {
  if (Finishing()) {
    event->accept();
    return;
  }
  model_.Close();
  Refresh();
  if (!model_.Ended()) {
    event->ignore();
    return;
  }
  event->accept();
  FinishIfEnded();
}

bool ModelDialog::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && !Finishing()) {
    WriteBack();
    model_.Activate();
    Refresh();
  }
  return QDialog::event(event);
}

}  // namespace velunor::gui
