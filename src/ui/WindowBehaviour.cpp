/*
 * Installs one application-wide event filter and takes default-button behaviour away from a
 * window's buttons. When a combo or spin box is polished, the filter lowers its wheel focus. A
 * wheel event reaching such a box while it lacks focus is handed to the box's parents and then
 * consumed, so the box itself never receives it.
 */
#include "ui/WindowBehaviour.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QWheelEvent>

namespace {

bool choosesByWheel(const QObject* o) {
    return qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractSpinBox*>(o);
}

// A box that takes focus from the wheel would then change at the next notch.
void noFocusByWheel(QWidget* w) {
    // Only WheelFocus is lowered; a box with no focus or click focus keeps its policy.
    if (w->focusPolicy() == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Polish also reaches boxes created after apply(), so they get the same focus policy.
        if (event->type() == QEvent::Polish && choosesByWheel(watched)) {
            noFocusByWheel(static_cast<QWidget*>(watched));
            return false;
        }
        if (event->type() != QEvent::Wheel || !choosesByWheel(watched))
            return false;
        auto* box = static_cast<QWidget*>(watched);
        if (box->hasFocus())
            return false;
        passOn(box, static_cast<QWheelEvent*>(event));
        return true;
    }

private:
    // To the parents in turn until one takes it, as an unhandled wheel event travels.
    static void passOn(QWidget* box, QWheelEvent* event) {
        QPointF pos = event->position();
        for (QWidget* w = box; !w->isWindow() && w->parentWidget();) {
            pos = w->mapToParent(pos);
            w = w->parentWidget();
            // A fresh event for each parent, marked accepted so that a widget leaving it unhandled
            // clears the flag and the loop moves on.
            QWheelEvent copy(pos, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                             event->buttons(), event->modifiers(), event->phase(),
                             event->inverted(), event->source());
            copy.accept();
            QCoreApplication::sendEvent(w, &copy);
            if (copy.isAccepted())
                break;
        }
        // Accepted even when no parent took it, so the box itself still does not change.
        event->accept();
    }
};

void guardWheel() {
    static QPointer<WheelGuard> guard;
    // One filter per application; the QPointer empties if the filter is destroyed, so a later call
    // can install another.
    if (guard || !qApp)
        return;
    guard = new WheelGuard(qApp);
    qApp->installEventFilter(guard);
}

} // namespace

void WindowBehaviour::apply(QWidget* window) {
    guardWheel();
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Boxes polished before the filter existed are lowered here directly.
    for (QWidget* w : window->findChildren<QWidget*>())
        if (choosesByWheel(w))
            noFocusByWheel(w);
}
