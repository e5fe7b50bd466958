#include "ListSerialPorts.h"

#include <QFile>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

bool serialPortAvailable(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = isatty(fd);
    // Root opens a tty in exclusive mode regardless, so ask the mode explicitly.
    int exclusive = 0;
    if (ok && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive)
        ok = false;
    if (ok && flock(fd, LOCK_EX | LOCK_NB) != 0)
        ok = false;
    // Legacy 8250 device nodes exist without hardware behind them.
    serial_struct info{};
    if (ok && ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN)
        ok = false;
    ::close(fd); // also releases the lock
    return ok;
}

QStringList ListSerialPorts() {
    QStringList ports;
    // Adapters first: almost every user has a USB adapter, while a built-in ttyS node
    // exists on most machines whether or not anything is wired to it.
    for (const char* prefix : {"/dev/ttyUSB", "/dev/ttyACM", kSimulatorPortPrefix, "/dev/ttyS"})
        for (int n = 0; n < 32; ++n) {
            const QString path = QString::fromLatin1(prefix) + QString::number(n);
            if (QFile::exists(path) && serialPortAvailable(path))
                ports << path;
        }
    return ports;
}
