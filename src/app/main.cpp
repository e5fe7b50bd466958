#include "app/Application.h"
#include "app/MainWindow.h"
#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "ui/Translations.h"

#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {
// Answered before any window system is touched, so that both work over ssh and in
// scripts without a display.
const char kHelp[] =
    "用法：instrument-download [--help | --version]\n"
    "仪器(改进型)数据下载软件：通过串口下载综合测试仪、综合测斜仪和信号自动记录盒的数据\n"
    "\n"
    "  -h, --help     显示本帮助后退出\n"
    "  -v, --version  显示版本号后退出\n"
    "\n"
    "数据文件夹：~/.local/share/instrument-download/"
    "（在用户可写入的文件夹中运行时为程序所在的文件夹）\n"
    "导出文件夹：~/文档/仪器数据导出/（或 ~/Documents/仪器数据导出/）\n"
    "使用说明书：/usr/share/doc/instrument-download/仪器数据下载软件使用说明书.pdf\n";

// 0 when the program should start its window, else the exit status after answering.
int answerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::fputs(kHelp, stdout);
            return 1;
        }
        if (!std::strcmp(argv[i], "--version") || !std::strcmp(argv[i], "-v")) {
            std::printf("instrument-download %s\n", APP_VERSION);
            return 1;
        }
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    if (answerCommandLine(argc, argv))
        return 0;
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
