#include "app/Application.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    Application app(argc, argv);
    QMainWindow w;
    w.show();
    return app.exec();
}
