/*
 * Data-driven Qt tests for the Frames helpers. They check the check value computed over a frame's
 * text, the download request built for each kind and count, and the fixed recording-box frames.
 * Those frames wrap their text between '#' and '!', with the check byte just before the '!'.
 */
#include "link/Frames.h"

#include <QtTest>

class FramesTest : public QObject {
    Q_OBJECT
private slots:
    void parityCheck_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("check");
        // The expected check is 0x80 plus the byte sum modulo 128. Eight '0' bytes sum to 384, a
        // multiple of 128, so "00000000B" gives 0x80 + 0x42 = 0xC2.
        QTest::newRow("B") << QByteArray("00000000B") << 0xC2;
        QTest::newRow("D") << QByteArray("00000000D") << 0xC4;
        QTest::newRow("G") << QByteArray("00000000G") << 0xC7;
        QTest::newRow("Z") << QByteArray("00000000Z") << 0xDA;
        // An empty text sums to zero, leaving just 0x80.
        QTest::newRow("empty") << QByteArray() << 0x80;
        // Bytes above 0x7F still reduce modulo 128, so the result never reaches 0x100.
        QTest::newRow("high bytes") << QByteArray("\xB2\xE2", 2) << 0x80 + (0xB2 + 0xE2) % 128;
    }
    void parityCheck() {
        QFETCH(QByteArray, text);
        QFETCH(int, check);
        QCOMPARE(Frames::checkValue(text), check);
    }

    void downloadFrames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("surveys 20") << 1 << "20" << QByteArray::fromHex("231D1D1E23323021");
        QTest::newRow("sensor readings 200")
            << 2 << "200" << QByteArray::fromHex("231D1D1E2132303021");
        // The count ends the frame as two bytes holding it modulo 65536, e.g. 4000 is 0x0FA0, so
        // 65536 gives the same bytes as 0.
        QTest::newRow("tester 4000") << 3 << "4000" << QByteArray::fromHex("231D1D1E210D0FA0");
        QTest::newRow("tester 0") << 3 << "0" << QByteArray::fromHex("231D1D1E210D0000");
        QTest::newRow("tester 65535") << 3 << "65535" << QByteArray::fromHex("231D1D1E210DFFFF");
        QTest::newRow("tester 65536 wraps")
            << 3 << "65536" << QByteArray::fromHex("231D1D1E210D0000");
        // The count is empty here, so this frame does not depend on it.
        QTest::newRow("recording box") << 4 << ""
                                       << QByteArray::fromHex("2330303030303030304"
                                                              "2C221");
        // Kind 0 must yield an empty frame.
        QTest::newRow("no kind") << 0 << "20" << QByteArray();
    }
    void downloadFrames() {
        QFETCH(int, kind);
        QFETCH(QString, count);
        QFETCH(QByteArray, frame);
        // Comparing spaced hex makes a failure show the differing bytes one by one.
        QCOMPARE(Frames::downloadFrame(kind, count).toHex(' '), frame.toHex(' '));
    }

    void recordingBoxFrames() {
        QCOMPARE(Frames::readClockFrame(), QByteArray("#00000000D\xC4!"));
        QCOMPARE(Frames::clearFrame(), QByteArray("#00000000G\xC7!"));
        const QDateTime t(QDate(2018, 9, 4), QTime(13, 5, 22));
        // The check byte covers the letter only, the same for every time.
        QCOMPARE(Frames::setClockFrame(t), QByteArray("#00000000Z20180904130522\xDA!"));
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(FramesTest)
#include "frames_test.moc"
