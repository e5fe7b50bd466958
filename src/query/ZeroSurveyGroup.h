#pragma once
// The group "查看参照偏移量" of the result query window: the zero survey of a borehole, chosen
// with a date picker and a time-of-day box behind the two-state button "更改零值"/"确定" and
// remembered in section "设置参考零点值" of the settings file, and the two buttons that show
// results relative to it. The window looks up the survey times of a chosen day and gives them
// back through offerTimes().
#include <QDate>
#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QPushButton;
class DatePicker;
class SettingsFile;

class ZeroSurveyGroup : public QGroupBox {
    Q_OBJECT
public:
    // holeText gives the hole box's text, the key the zero survey is stored under.
    ZeroSurveyGroup(SettingsFile& settings, std::function<QString()> holeText, QWidget* parent);

    QPushButton* relativeButton() const { return relativeButton_; }
    QPushButton* relativeChartButton() const { return relativeChartButton_; }

    // The hole text changed: show its remembered zero survey, if it has one.
    void showStoredZero(const QString& hole);
    // The zero survey's time as the relative view looks it up: the picked day, a blank and
    // the time-of-day text (possibly empty).
    QString zeroTime() const;
    // The survey times of the day the user chose (empty: the day has none).
    void offerTimes(const QStringList& times);
    // Sets the picker from code (not a choice of the user's).
    void setDateFromCode(const QDateTime& value);

signals:
    // "更改零值" or "确定" without a hole.
    void holeMissing();
    // The user chose a day while editing: the window looks up its survey times.
    void dayChosen(const QDate& day);

private:
    void onButton();
    void onDayChosen(const QDate& day);

    SettingsFile& settings_;
    DatePicker* picker_;
    QComboBox* timeBox_;
    QPushButton* changeButton_;
    QPushButton* relativeButton_;
    QPushButton* relativeChartButton_;
    std::function<QString()> holeText_;
    bool editing_ = false;
};
