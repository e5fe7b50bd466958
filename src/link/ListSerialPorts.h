#pragma once
// Lists the serial ports that can be opened now: USB and ACM adapters
// (/dev/ttyUSB*, /dev/ttyACM*), the simulator's ports (kSimulatorPortPrefix + n),
// then built-in ports (/dev/ttyS*), 0 to 31 each, in that order. A port held by another program —
// by an exclusive tty mode or an advisory lock, also one run as root — is left out.
#include <QStringList>

inline constexpr const char* kSimulatorPortPrefix = "/tmp/ttySIM";

QStringList ListSerialPorts();
// The probe of one device path, exposed for tests.
bool serialPortAvailable(const QString& path);
