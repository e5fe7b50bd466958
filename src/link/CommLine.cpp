#include "CommLine.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

QString commDevicePath(const QString& name) {
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QStringLiteral("/dev/") + name;
}

speed_t commSpeedCode(quint32 baudRate) {
    struct Code {
        quint32 rate;
        speed_t code;
    };
    static constexpr Code codes[] = {
        {50, B50},           {75, B75},           {110, B110},         {134, B134},
        {150, B150},         {200, B200},         {300, B300},         {600, B600},
        {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
        {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
        {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
        {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const Code& c : codes)
        if (c.rate == baudRate)
            return c.code;
    return B0;
}

void commMapLine(termios& t, const CommLineSettings& s) {
    // Instruments send binary records: every byte value must pass unchanged both ways.
    t.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL |
                   IXON | IXANY | IXOFF | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL: the carrier line must not block or hang up the port.
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;

    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[static_cast<int>(s.byteSize)];

    switch (s.parity) {
    case TParity::None:
        break;
    case TParity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case TParity::Even:
        t.c_cflag |= PARENB;
        break;
    case TParity::Mark: // stick parity: PARODD selects a parity bit of 1
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case TParity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    // A UART asked for two stop bits with 5 data bits sends one and a half.
    if (s.stopBits != TStopBits::_1)
        t.c_cflag |= CSTOPB;

    if (s.parityCheck)
        t.c_iflag |= INPCK;
    // The terminal driver knows one RTS/CTS handshake for both directions.
    if (s.outxCtsFlow || s.rtsControl == TRtsControl::RtsHandshake)
        t.c_cflag |= CRTSCTS;
    if (s.outxXonXoffFlow)
        t.c_iflag |= IXON;
    if (s.inxXonXoffFlow)
        t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(s.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(s.xoffChar);

    if (const speed_t code = commSpeedCode(s.baudRate); code != B0) {
        cfsetispeed(&t, code);
        cfsetospeed(&t, code);
    }
}

void commApplyLine(int fd, const CommLineSettings& s) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return;
    commMapLine(t, s);
    ::tcsetattr(fd, TCSANOW, &t);
    if (s.baudRate != 0 && commSpeedCode(s.baudRate) == B0)
        commSetCustomBaud(fd, s.baudRate);

    // There is no DTR/DSR handshake in the terminal driver: DTR stays asserted then.
    int dtr = TIOCM_DTR;
    ::ioctl(fd, s.dtrControl == TDtrControl::DtrDisable ? TIOCMBIC : TIOCMBIS, &dtr);
    int rts = TIOCM_RTS;
    if (s.rtsControl == TRtsControl::RtsEnable)
        ::ioctl(fd, TIOCMBIS, &rts);
    else if (s.rtsControl == TRtsControl::RtsDisable)
        ::ioctl(fd, TIOCMBIC, &rts);

    // RTS raised only while sending is the driver's RS-485 mode, where it has one.
    serial_rs485 rs485{};
    if (::ioctl(fd, TIOCGRS485, &rs485) == 0) {
        const bool toggle = s.rtsControl == TRtsControl::RtsTransmissionAvailable;
        if (toggle != ((rs485.flags & SER_RS485_ENABLED) != 0)) {
            if (toggle) {
                rs485.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
                rs485.flags &= ~SER_RS485_RTS_AFTER_SEND;
            } else {
                rs485.flags &= ~SER_RS485_ENABLED;
            }
            ::ioctl(fd, TIOCSRS485, &rs485);
        }
    }
}
