#pragma once
// Line settings on POSIX terminals. Only the component's own files and its tests
// include this header: <termios.h> defines many short macro names.
#include "link/CommSettings.h"

#include <QString>
#include <termios.h>

// Device path of a port name: a full path as given, a bare name ("ttyS0") under /dev.
QString commDevicePath(const QString& name);

// Terminal speed code for a baud rate, B0 when the rate has no code of its own.
speed_t commSpeedCode(quint32 baudRate);

// Writes the settings into a terminal record: raw binary mode (no line editing,
// echo, signals or byte translations), data bits, parity, stop bits, flow control,
// flow-control characters and, for rates with a code, the speed. Flags the settings
// do not govern keep the driver's values.
void commMapLine(termios& t, const CommLineSettings& s);

// Applies the settings to an open terminal: the record above, a rate without a
// speed code through the kernel's termios2 record, DTR and RTS held as configured
// and the RTS toggle while transmitting. A driver that refuses a part keeps its own
// value for it; results are not checked, as a refused setting is not an open failure.
void commApplyLine(int fd, const CommLineSettings& s);

// Any baud rate through the kernel's termios2 record; false when the driver refuses.
bool commSetCustomBaud(int fd, quint32 baudRate);
// The output baud rate the driver reports, 0 on failure.
quint32 commReadBaud(int fd);
