#include "app/Application.h"
#include "app/TFrmMain.h"

int main(int argc, char** argv) {
    Application app(argc, argv);
    TFrmMain window;
    window.show();
    return app.exec();
}
