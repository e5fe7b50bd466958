#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "ui/Translations.h"

#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    Application app(argc, argv);
    installChineseTranslations(app);
    MainWindow window;
    window.show();
    // Not a user option: lets a test start the real binary where nobody can click, and
    // see which folder it chose for its files (read-only installs use a per-user one).
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, [&] {
            for (const QString& file :
                 {window.database().filePath(), window.settings().path(), DataFolder::manualPath()})
                std::printf("%s\n", file.toUtf8().constData());
            app.quit();
        });
    return app.exec();
}
