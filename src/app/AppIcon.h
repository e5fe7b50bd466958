#pragma once
// The application's icon: the same scalable picture the desktop entry names, built
// into the program so every window shows it wherever the program runs from.
#include <QIcon>

namespace AppIcon {
QIcon icon();
} // namespace AppIcon
