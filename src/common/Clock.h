#pragma once
// The one clock of the application. Tests replace it to fix "now".
#include <QDateTime>
#include <functional>

namespace Clock {
QDateTime now();
// Installs a replacement source of the current time; an empty function restores
// the system clock.
void install(std::function<QDateTime()> source);
} // namespace Clock
