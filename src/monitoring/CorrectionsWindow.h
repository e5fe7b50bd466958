#pragma once
// The list of a borehole's corrections, in force or switched off, with who made them and
// when, and the one change the list allows: switching a correction off. Nothing is deleted
// here; the monitoring window opens it and redraws when correctionsChanged() comes.
#include "store/Correction.h"

#include <QDialog>
#include <QString>
#include <vector>

class Database;
class QLabel;
class QPushButton;
class StringGrid;

class CorrectionsWindow : public QDialog {
    Q_OBJECT
public:
    // Titles of the list's columns, the first being the row number.
    static const QStringList kTitles;
    static inline const QString kInForceText = QStringLiteral("生效");
    static inline const QString kOffText = QStringLiteral("已停用");

    CorrectionsWindow(Database& db, const QString& hole, QWidget* parent = nullptr);

    // Reads the list again; false (reported, list unchanged) when the database fails.
    bool refresh();

signals:
    // A correction was switched off: views showing corrected values must redraw.
    void correctionsChanged();

private:
    void switchOffSelected();
    void fill();

    Database& db_;
    QString hole_;
    std::vector<Correction> corrections_;
    StringGrid* correctionGrid_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QPushButton* switchOffButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
};
