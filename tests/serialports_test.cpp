/*
 * Checks serialPortAvailable and ListSerialPorts against pseudo-terminals made with openpty. A
 * free pty counts as available. One put in exclusive mode with TIOCEXCL, or locked with flock
 * through another descriptor, does not count, and it becomes available again once released. A
 * missing path and /dev/null are rejected. A symbolic link named with kSimulatorPortPrefix is
 * listed, and every listed port starts with /dev/tty or that prefix.
 */
#include "link/ListSerialPorts.h"

#include <QtTest>
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A port another program holds must be left out of the list, whether it holds
// it by the exclusive tty mode or by an advisory lock, even when we run as root.
class SerialPortsTest : public QObject {
    Q_OBJECT
    struct Pty {
        // Both descriptors stay -1 and path stays empty when openpty fails, which
        // freePortIsAvailable checks before using the path.
        int master = -1, slave = -1;
        QString path;
        Pty() {
            char name[256];
            if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
                path = QString::fromLocal8Bit(name);
        }
        ~Pty() {
            ::close(slave);
            ::close(master);
        }
    };

private slots:
    void freePortIsAvailable() {
        Pty p;
        QVERIFY(!p.path.isEmpty());
        QVERIFY(serialPortAvailable(p.path));
    }
    void exclusiveModeHidesPort() {
        Pty p;
        QCOMPARE(ioctl(p.slave, TIOCEXCL), 0);
        QVERIFY(!serialPortAvailable(p.path));
        QCOMPARE(ioctl(p.slave, TIOCNXCL), 0);
        QVERIFY(serialPortAvailable(p.path));
    }
    void advisoryLockHidesPort() {
        Pty p;
        // A second descriptor on the slave, so the flock below is held by an open file separate
        // from the pty pair.
        int holder = ::open(p.path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        QVERIFY(holder >= 0);
        QCOMPARE(flock(holder, LOCK_EX | LOCK_NB), 0);
        QVERIFY(!serialPortAvailable(p.path));
        ::close(holder);
        QVERIFY(serialPortAvailable(p.path));
    }
    void missingOrNonTtyIsNotAPort() {
        QVERIFY(!serialPortAvailable("/dev/ttyUSB_does_not_exist"));
        QVERIFY(!serialPortAvailable("/dev/null"));
    }
    void simulatorLinkIsListed() {
        Pty p;
        const QString link = QString::fromLatin1(kSimulatorPortPrefix) + "31";
        // Removes any link left from an earlier run, since QFile::link fails when the name exists.
        QFile::remove(link);
        QVERIFY(QFile::link(p.path, link));
        const QStringList ports = ListSerialPorts();
        QFile::remove(link);
        QVERIFY(ports.contains(link));
        for (const QString& port : ports)
            QVERIFY(port.startsWith("/dev/tty") || port.startsWith(kSimulatorPortPrefix));
    }
};

QTEST_GUILESS_MAIN(SerialPortsTest)
#include "serialports_test.moc"
