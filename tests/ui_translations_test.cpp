/*
 * Checks that the Chinese translations reach every standard button, both in bare Qt widgets and in
 * the program's own message boxes. After the translations are installed once per case, each
 * standard button is built in a QDialogButtonBox and a QMessageBox and its shown text is compared
 * with the expected word. The real dialog is then driven by a zero-delay timer that reads the open
 * modal box, records which expected texts its buttons carry, and clicks one so that the answer
 * given back can be checked.
 */
#include "ui/Dialogs.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// A button's text as the user reads it: without the mnemonic marker, so "是(&Y)"
// reads "是(Y)".
QString shown(const QAbstractButton* b) {
    // The text is copied before the ampersands are removed, and a null button reads "<no button>",
    // so a missing button fails the check below with a readable message instead of crashing.
    return b ? QString(b->text()).remove(u'&') : QStringLiteral("<no button>");
}
} // namespace

// Standard buttons are Qt's own texts: without its Chinese translations they read
// OK/Cancel/Yes/No in an interface that is Chinese everywhere else.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    // If installing fails, the test stops before any case runs.
    void initTestCase() { QVERIFY(installChineseTranslations(*qApp)); }

    void standardButtons_data() {
        // The button is stored as an int so one row can serve both QDialogButtonBox and
        // QMessageBox, whose standard button enums share their values in Qt.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << "确定";
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "取消";
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "是";
        QTest::newRow("No") << int(QDialogButtonBox::No) << "否";
    }
    void standardButtons() {
        QFETCH(int, button);
        QFETCH(QString, text);
        const auto which = QDialogButtonBox::StandardButton(button);
        QDialogButtonBox buttons(which);
        // The check is a prefix match because the translated text may carry a mnemonic suffix, as
        // "是(Y)" does; the message shows what was actually found.
        QVERIFY2(shown(buttons.button(which)).startsWith(text),
                 qPrintable(shown(buttons.button(which))));
        QMessageBox box;
        box.setStandardButtons(QMessageBox::StandardButton(button));
        QVERIFY2(shown(box.button(QMessageBox::StandardButton(button))).startsWith(text),
                 qPrintable(shown(box.button(QMessageBox::StandardButton(button)))));
    }

    // The real message boxes of the program, read while they are open.
    void realDialogs_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("answer");
        // The expected answer belongs to the last text of each row, because that is the button the
        // timer presses.
        QTest::newRow("notice") << int(Dialogs::Buttons::Ok) << QStringList{"确定"}
                                << int(Dialogs::Answer::Ok);
        QTest::newRow("question") << int(Dialogs::Buttons::YesNo) << QStringList{"是", "否"}
                                  << int(Dialogs::Answer::No);
        QTest::newRow("ok or cancel")
            << int(Dialogs::Buttons::OkCancel) << QStringList{"确定", "取消"}
            << int(Dialogs::Answer::Cancel);
    }
    void realDialogs() {
        QFETCH(int, buttons);
        QFETCH(QStringList, texts);
        QFETCH(int, answer);
        QStringList seen;
        // With zero delay the timer fires only once an event loop runs, which is inside the modal
        // loop of message, so the box is already open.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            QAbstractButton* last = nullptr;
            // Each expected text is recorded once per button that starts with it; last falls back
            // to the final button in the box.
            for (QAbstractButton* b : box->buttons()) {
                for (const QString& t : texts)
                    if (shown(b).startsWith(t))
                        seen << t;
                last = b;
            }
            // The last text named is the one pressed.
            for (QAbstractButton* b : box->buttons())
                if (shown(b).startsWith(texts.last()))
                    last = b;
            // Clicking closes the box and lets message return the answer.
            if (last)
                last->click();
        });
        QtDialogs dialogs;
        const Dialogs::Answer got =
            dialogs.message("是否确认清除传感器名称的设置?", "提示信息", Dialogs::Buttons(buttons),
                            Dialogs::Icon::Question);
        // Both lists are sorted because the order of buttons in a box depends on the platform
        // style, so only the set of texts is compared.
        seen.sort();
        texts.sort();
        QCOMPARE(seen, texts);
        QCOMPARE(int(got), answer);
    }
};

QTEST_MAIN(TranslationsTest)
#include "ui_translations_test.moc"
