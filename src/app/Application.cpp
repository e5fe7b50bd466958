/*
 * Sets the program's name, its icon for every window and its desktop entry name. It also routes
 * any std::exception thrown from event delivery to the error report.
 */
#include "Application.h"

#include "AppIcon.h"
#include "ui/ErrorReport.h"

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ErrorReport::kAppTitle);
    setWindowIcon(AppIcon::icon());
    setDesktopFileName(QStringLiteral("instrument-download"));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ErrorReport::show(ErrorReport::textOf(e));
    }
    // Reached only after a report: the event is then treated as not handled.
    return false;
}
