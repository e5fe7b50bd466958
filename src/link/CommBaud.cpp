// Kept apart from CommLine.cpp: the kernel's termios2 record comes from
// <asm/termbits.h>, which cannot share a file with the C library's <termios.h>.
#include <QtGlobal>
#include <asm/termbits.h>
#include <sys/ioctl.h>

bool commSetCustomBaud(int fd, quint32 baudRate) {
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = baudRate;
    t.c_ospeed = baudRate;
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

quint32 commReadBaud(int fd) {
    termios2 t{};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return t.c_ospeed;
}
