#pragma once
// Lists the serial ports that can be opened now: the usual device names
// (/dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*, 0 to 31 each) and the simulator's
// ports (kSimulatorPortPrefix + 0..31). A port held by another program — by an
// exclusive tty mode or an advisory lock, also one run as root — is left out.
#include <QStringList>

inline constexpr const char* kSimulatorPortPrefix = "/tmp/ttySIM";

QStringList ListSerialPorts();
// The probe of one device path, exposed for tests.
bool serialPortAvailable(const QString& path);
