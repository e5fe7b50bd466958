#pragma once
#include <QDialog>

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // dataFolder is the folder shown; empty means the one in use (DataFolder::path()).
    explicit AboutWindow(QWidget* parent = nullptr, const QString& dataFolder = {});
};
