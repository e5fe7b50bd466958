#pragma once
// The floating panel over the survey list that shows every stored reading of one survey in
// depth order, lets the user mark readings deleted or restore them, and writes the marks back
// on "关闭". Its title bar drags it around inside the list's area.
#include "processing/RawReadings.h"

#include <QFrame>
#include <QString>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class Database;
class StringGrid;

class RawReadingPanel : public QFrame {
    Q_OBJECT
public:
    static inline const QString kDelete = QStringLiteral("删除");
    static inline const QString kRestore = QStringLiteral("恢复");

    RawReadingPanel(Database& db, QWidget* parent);

    // Loads the survey's readings, fills the table and shows the panel.
    void openSurvey(const QString& number, const QString& time);
    QString surveyNumber() const { return number_; }
    QString surveyTime() const { return time_; }
    bool changed() const { return changed_; }
    // What "关闭" does: writes the readings back with their marks, hides the panel and emits
    // closed(). False (after reporting) when the write-back failed; the panel stays open.
    bool finish();

signals:
    // After a successful write-back; `changed` when a mark was used.
    void closed(bool changed);

private slots:
    void onMark();
    void onClose();

private:
    void updateMarkLabel();
    void showMarks();

    Database& db_;
    QLabel* titleBar_;
    StringGrid* readingTable_;
    QAction* markAction_;
    QMenu* popup_;
    QPushButton* closeButton_;
    QString number_;
    QString time_;
    std::vector<RawReadings::Reading> readings_;
    bool changed_ = false;
};
