#pragma once
// Opens a document (an exported workbook, the user manual) with the application the
// desktop associates with it, and tells whether that worked: a caller shows its own
// message ("初始化EXCEL错误…", "没安装PDF阅读器…") only when it did not.
#include <QString>
#include <functional>

namespace DesktopOpener {
// Opens path with the installed opener (the desktop one unless a test replaced it).
// False when nothing could open the file: no opener program, no associated
// application, or the opener reported failure.
bool open(const QString& path);

// Tests install a replacement; an empty function restores the desktop one.
void install(std::function<bool(const QString& path)> opener);

// The desktop's opener, whatever is installed. On X11 and Wayland desktops it runs
// xdg-open and judges by its exit status; xdg-open exits non-zero when no
// application is associated with the file or it could not be started. An opener
// still running after a few seconds is the application itself (some desktops start
// it in the foreground) and counts as success; it is left running.
bool openWithDesktop(const QString& path);
} // namespace DesktopOpener
