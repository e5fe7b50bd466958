#include "AppIcon.h"

// The resource lives in a static library; nothing else references its object file.
static void loadResource() {
    Q_INIT_RESOURCE(appicon);
}

QIcon AppIcon::icon() {
    loadResource();
    return QIcon(QStringLiteral(":/instrument-download.svg"));
}
