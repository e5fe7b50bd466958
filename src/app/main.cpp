#include "app/Application.h"
#include "app/MainWindow.h"
#include "ui/Translations.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    installChineseTranslations(app);
    MainWindow window;
    window.show();
    return app.exec();
}
