// The window icon is the package's SVG, built into a static library: it is lost without
// a word when the resource is not pulled into the program or the SVG icon engine is
// missing, so the test draws it.
#include "app/AppIcon.h"
#include "app/Application.h"

#include <QtTest>

class AppIconTest : public QObject {
    Q_OBJECT
private slots:
    void applicationShowsTheScalableIcon() {
        const QIcon icon = QApplication::windowIcon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 48, 256}) {
            const QImage image = icon.pixmap(size, size).toImage();
            QCOMPARE(image.width(), size);
            // Drawn, not blank: the instrument's body is painted at its centre-left.
            QVERIFY(qAlpha(image.pixel(size / 4, size / 2)) > 0);
        }
    }
};

int main(int argc, char** argv) {
    Application app(argc, argv);
    AppIconTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "app_icon_test.moc"
