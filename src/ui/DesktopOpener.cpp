#include "DesktopOpener.h"

#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QUrl>

namespace {

std::function<bool(const QString&)>& installed() {
    static std::function<bool(const QString&)> opener;
    return opener;
}

// Long enough for xdg-open to find out there is no association and say so; after
// that it is the application running.
constexpr int kSettleMs = 4000;

} // namespace

bool DesktopOpener::open(const QString& path) {
    return installed() ? installed()(path) : openWithDesktop(path);
}

void DesktopOpener::install(std::function<bool(const QString&)> opener) {
    installed() = std::move(opener);
}

bool DesktopOpener::openWithDesktop(const QString& path) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // QDesktopServices::openUrl reports success as soon as xdg-open is launched, so it
    // never sees "no application for this file"; the exit status does.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    const bool busy = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    opener->start();
    const bool started = opener->waitForStarted();
    const bool finished = started && opener->waitForFinished(kSettleMs);
    if (busy)
        QGuiApplication::restoreOverrideCursor();
    if (!started) {
        delete opener;
        return false;
    }
    if (!finished) {
        // Unparented on purpose: ending the program must not end the application
        // the user is working in.
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return true;
    }
    const bool ok = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return ok;
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
#endif
}
