// The behaviour every window shares: Enter presses no button, and a box without focus passes
// the mouse wheel on to what lies around it. Real key and wheel events go to real widgets.
#include "ui/DatePicker.h"
#include "ui/WindowBehaviour.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One notch of the wheel, down, over the middle of a widget.
void wheel(QWidget* w) {
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A dialog with a tall column of boxes in a scroll area, a line edit and a button.
struct Form {
    QDialog dialog;
    QScrollArea* scroll = new QScrollArea(&dialog);
    QWidget* column = new QWidget;
    QComboBox* combo = new QComboBox(column);
    QSpinBox* spin = new QSpinBox(column);
    DatePicker* picker = new DatePicker("picker", column);
    QLineEdit* edit = new QLineEdit(&dialog);
    QPushButton* button = new QPushButton("OK", &dialog);
    int clicks = 0;

    Form() {
        auto* v = new QVBoxLayout(&dialog);
        v->addWidget(edit);
        v->addWidget(scroll);
        v->addWidget(button);
        auto* c = new QVBoxLayout(column);
        combo->addItems({"K1", "K2", "K3"});
        c->addWidget(combo);
        c->addWidget(spin);
        c->addWidget(picker);
        c->addSpacing(2000);
        scroll->setWidget(column);
        dialog.resize(300, 300);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        WindowBehaviour::apply(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
};

} // namespace

class WindowBehaviourTest : public QObject {
    Q_OBJECT
private slots:
    void returnPressesNoButton_data() {
        QTest::addColumn<QString>("focus");
        QTest::newRow("line edit") << "edit";
        QTest::newRow("date picker") << "picker";
        QTest::newRow("button itself") << "button";
    }
    void returnPressesNoButton() {
        QFETCH(QString, focus);
        Form f;
        QWidget* target = focus == "edit"     ? static_cast<QWidget*>(f.edit)
                          : focus == "picker" ? static_cast<QWidget*>(f.picker)
                                              : static_cast<QWidget*>(f.button);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QCOMPARE(f.clicks, 0);
        QVERIFY(f.dialog.isVisible());
        QVERIFY(!f.button->autoDefault());
        // The space bar still presses a focused button.
        f.button->setFocus();
        QTest::keyClick(f.button, Qt::Key_Space);
        QCOMPARE(f.clicks, 1);
    }

    void wheelWithoutFocusScrollsTheArea_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("combo box") << "combo";
        QTest::newRow("spin box") << "spin";
        QTest::newRow("date picker") << "picker";
    }
    void wheelWithoutFocusScrollsTheArea() {
        QFETCH(QString, box);
        Form f;
        QWidget* w = box == "combo"  ? static_cast<QWidget*>(f.combo)
                     : box == "spin" ? static_cast<QWidget*>(f.spin)
                                     : static_cast<QWidget*>(f.picker);
        QCOMPARE(w->focusPolicy(), Qt::StrongFocus);
        f.edit->setFocus();
        const int index = f.combo->currentIndex();
        const int value = f.spin->value();
        const QDate date = f.picker->date();
        wheel(w);
        QCOMPARE(f.combo->currentIndex(), index);
        QCOMPARE(f.spin->value(), value);
        QCOMPARE(f.picker->date(), date);
        QVERIFY(f.scroll->verticalScrollBar()->value() > 0);
        QVERIFY(!w->hasFocus());
    }

    void wheelWithFocusChangesTheBox() {
        Form f;
        f.combo->setFocus();
        QVERIFY(f.combo->hasFocus());
        wheel(f.combo);
        QCOMPARE(f.combo->currentIndex(), 1);
        QCOMPARE(f.scroll->verticalScrollBar()->value(), 0);
    }

    // Boxes made after the window applied the behaviour (the per-row boxes of a list).
    void boxMadeLaterIgnoresTheWheel() {
        Form f;
        auto* later = new QComboBox(f.column);
        later->addItems({"A", "B"});
        later->setGeometry(0, 100, 80, 20);
        later->show();
        f.edit->setFocus();
        wheel(later);
        QCOMPARE(later->currentIndex(), 0);
        QVERIFY(f.scroll->verticalScrollBar()->value() > 0);
    }

    // The picker acts when the user has chosen: not while a date is typed, but on Enter, on
    // leaving after a change, and on a day clicked in the calendar, even the day shown.
    void pickerReportsChoicesOnly() {
        Form f;
        f.picker->setFromCode(QDate(2020, 3, 10));
        QSignalSpy chosen(f.picker, &DatePicker::chosen);
        f.picker->setFocus();
        // The day typed anew: "1" is already a date (the 1st), "12" the one meant.
        QTest::keyClick(f.picker, Qt::Key_End);
        QTest::keyClick(f.picker, Qt::Key_Backspace);
        QTest::keyClick(f.picker, Qt::Key_Backspace);
        QTest::keyClicks(f.picker, "12");
        QCOMPARE(chosen.count(), 0);
        QTest::keyClick(f.picker, Qt::Key_Return);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.last().at(0).toDate(), QDate(2020, 3, 12));
        f.edit->setFocus(); // leaving without a further change chooses nothing new
        QCOMPARE(chosen.count(), 1);
        emit f.picker->calendarWidget()->clicked(QDate(2020, 3, 12));
        QCOMPARE(chosen.count(), 2);
        // A value from code is no choice.
        f.picker->setFromCode(QDate(2021, 1, 1));
        QCOMPARE(chosen.count(), 2);
    }
};

QTEST_MAIN(WindowBehaviourTest)
#include "ui_windowbehaviour_test.moc"
