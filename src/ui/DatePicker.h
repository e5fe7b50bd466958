#pragma once
// The date picker of every window: a drop-down calendar, the date shown "yyyy-MM-dd", the
// value held as a naive date-time (common/NaiveTime.h) so that a time set from code stays
// as it is.
//
// dateChanged fires at every keystroke while a date is typed; chosen() fires only when the
// user has made a choice: a day clicked in the calendar (also the day already shown), or a
// typed date finished with Enter or by leaving the picker.
#include <QDate>
#include <QDateTimeEdit>

class DatePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    // objectName is the component name the window gives the picker.
    DatePicker(const QString& objectName, QWidget* parent);

    // Sets the value without emitting chosen() or dateChanged (a value from code is no
    // choice of the user's).
    void setFromCode(const QDateTime& value);
    void setFromCode(const QDate& date);

signals:
    void chosen(const QDate& date);

private:
    void choose(const QDate& date);
    QDate lastChosen_;
};
