/*
 * Dialog class whose only member is its constructor; N_aboutClick runs it modally with exec().
 */
#pragma once
#include <QDialog>

class TFrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);
};
