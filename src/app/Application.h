#pragma once
// QApplication that turns an exception escaping an event handler into the general
// error report instead of terminating, so that an operation that fails stops at that
// point and the application goes on.
#include <QApplication>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
