#include "ui/DatePicker.h"

#include "common/NaiveTime.h"

#include <QCalendarWidget>
#include <QSignalBlocker>

DatePicker::DatePicker(const QString& objectName, QWidget* parent) : QDateTimeEdit(parent) {
    setObjectName(objectName);
    setTimeSpec(Qt::UTC);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // A day clicked in the calendar is a choice even when it is the day already shown.
    QCalendarWidget* calendar = calendarWidget();
    connect(calendar, &QCalendarWidget::clicked, this, &DatePicker::choose);
    connect(calendar, &QCalendarWidget::activated, this, &DatePicker::choose);
    // Enter or leaving the picker after typing; leaving without a change is no new choice.
    connect(this, &QDateTimeEdit::editingFinished, this, [this] {
        if (date() != lastChosen_)
            choose(date());
    });
}

void DatePicker::setFromCode(const QDateTime& value) {
    const QSignalBlocker quiet(this);
    setDateTime(NaiveTime::of(value));
    lastChosen_ = date();
}

void DatePicker::setFromCode(const QDate& date) {
    setFromCode(NaiveTime::of(date));
}

void DatePicker::choose(const QDate& date) {
    // The calendar's click may arrive before the picker took the date over.
    if (this->date() != date)
        setDate(date);
    lastChosen_ = date;
    emit chosen(date);
}
