/*
 * Builds the modal About dialog: the application icon beside a column of labels, and an OK button
 * under them that accepts the dialog. The labels give the program name, version, maker, the
 * instruments it serves and the data folder. The folder is the one the caller passes, or
 * DataFolder::path() when that string is empty. It is shown with native separators and can be
 * selected with the mouse. WindowBehaviour::apply runs last, once every child widget exists.
 */
#include "AboutWindow.h"

#include "AppIcon.h"
#include "common/DataFolder.h"
#include "ui/WindowBehaviour.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutWindow::AboutWindow(QWidget* parent, const QString& dataFolder) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon::icon().pixmap(64, 64));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    auto* name = new QLabel(QStringLiteral("仪器数据下载软件"), this);
    QFont f = name->font();
    // The name is 1.4 times the default point size, so a 9 pt default becomes 12.6 pt, and bold.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    name->setFont(f);
    text->addWidget(name);
    text->addWidget(new QLabel(QStringLiteral("版本号：  1.0 (20101026)"), this));
    text->addWidget(new QLabel(QStringLiteral("研制单位：岩土工程监测仪器研发部"), this));
    text->addWidget(
        new QLabel(QStringLiteral("适用于综合测试仪、综合测斜仪与信号自动记录盒"), this));
    auto* folder = new QLabel(
        QStringLiteral("数据文件夹：") +
            QDir::toNativeSeparators(dataFolder.isEmpty() ? DataFolder::path() : dataFolder),
        this);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(folder);
    top->addLayout(text);
    layout->addLayout(top);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    WindowBehaviour::apply(this);
}
