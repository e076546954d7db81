#include "gui/InputGate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtGui/QWindow>

#include <algorithm>

namespace velunor::gui {

namespace {

bool IsOperatorInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
      return true;
    case QEvent::Close:
      return event->spontaneous();   // the title bar's close box, not our own close()
    default:
      return false;
  }
}

}  // namespace

InputGate::InputGate(QObject* parent) : QObject(parent) {
  QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

void InputGate::ScopeEnding(bool outermost) {
  // Input that was queued before the operation ended is still the operation's: let it reach
  // the filter now, while the gate is still closed.
  if (outermost) PumpEvents();
}

void InputGate::Guard(QWidget* window) {
  guarded_.erase(std::remove_if(guarded_.begin(), guarded_.end(),
                                [](const QPointer<QWidget>& w) { return w.isNull(); }),
                 guarded_.end());
  guarded_.emplace_back(window);
}

void InputGate::PumpEvents() {
  if (!Busy()) return;   // outside an operation the event loop is already running
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool InputGate::IsGuarded(QObject* receiver) const {
  QWidget* window = nullptr;
  if (receiver->isWidgetType()) {
    window = static_cast<QWidget*>(receiver)->window();
  } else if (auto* handle = qobject_cast<QWindow*>(receiver)) {
    for (const auto& guarded : guarded_) {
      if (guarded && guarded->windowHandle() == handle) return true;
    }
    return false;
  } else {
    return false;
  }
  return std::any_of(guarded_.begin(), guarded_.end(),
                     [window](const QPointer<QWidget>& w) { return w && w == window; });
}

bool InputGate::eventFilter(QObject* watched, QEvent* event) {
  if (Busy() && IsOperatorInput(event) && IsGuarded(watched)) {
    ++dropped_;
    event->ignore();   // a dropped close request must not close the window
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace velunor::gui
