/*
 * Lays out the zero-survey controls with the picker and time box locked, and runs a two-step edit.
 * The first press of the change button unlocks the picker. A chosen day clears and unlocks the
 * time box and asks the window for that day's times, which come back through offerTimes(). The
 * second press stores the picked day and time under the hole's text and locks both again. The
 * editing_ flag carries that state between the button and the picker, and showStoredZero() refills
 * both controls from the settings file.
 */
#include "query/ZeroSurveyGroup.h"

#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "query/ResultQuery.h"
#include "store/StoreTime.h"
#include "ui/DatePicker.h"
#include "ui/ErrorReport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Caption outside editing; onButton swaps it with kConfirmZero to show which press comes next.
const QString kChangeZero = QStringLiteral("更改零值");
const QString kConfirmZero = QStringLiteral("确定");

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

ZeroSurveyGroup::ZeroSurveyGroup(SettingsFile& settings, std::function<QString()> holeText,
                                 QWidget* parent)
    : QGroupBox(QStringLiteral("查看参照偏移量"), parent), settings_(settings),
      holeText_(std::move(holeText)) {
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("零值时刻："), this), 0, 0);
    picker_ = new DatePicker(QStringLiteral("DateTimePicker1"), this);
    picker_->setEnabled(false);
    g->addWidget(picker_, 0, 1);
    timeBox_ = new QComboBox(this);
    timeBox_->setObjectName(QStringLiteral("ComboBox2"));
    timeBox_->setEditable(true);
    // Typed text is not added to the list; it stays the current text, which zeroTime() and the
    // stored value read.
    timeBox_->setInsertPolicy(QComboBox::NoInsert);
    timeBox_->setEnabled(false);
    g->addWidget(timeBox_, 0, 2);
    changeButton_ = makeButton(kChangeZero, QStringLiteral("Button3"), this);
    g->addWidget(changeButton_, 1, 0);
    relativeButton_ = makeButton(QStringLiteral("相对偏移量"), QStringLiteral("BitBtn2"), this);
    g->addWidget(relativeButton_, 1, 1);
    relativeChartButton_ =
        makeButton(QStringLiteral("偏移量图形"), QStringLiteral("Button2"), this);
    g->addWidget(relativeChartButton_, 1, 2);

    connect(changeButton_, &QPushButton::clicked, this, &ZeroSurveyGroup::onButton);
    connect(picker_, &DatePicker::chosen, this, &ZeroSurveyGroup::onDayChosen);
}

void ZeroSurveyGroup::setDateFromCode(const QDateTime& value) {
    picker_->setFromCode(value);
}

void ZeroSurveyGroup::showStoredZero(const QString& hole) {
    const QString key = Text::trimmed(hole);
    if (key.isEmpty())
        return;
    // With no stored value for the hole the controls keep what they showed.
    if (const auto zero = ResultQuery::zeroSetting(settings_, key)) {
        const std::optional<QDateTime> date = StoreTime::parse(zero->date);
        // A stored date that does not parse shows the current time instead.
        picker_->setFromCode(date ? *date : Clock::now());
        const QSignalBlocker quiet(timeBox_);
        timeBox_->setEditText(zero->time);
    }
}

QString ZeroSurveyGroup::zeroTime() const {
    return picker_->date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + timeBox_->currentText();
}

void ZeroSurveyGroup::onButton() {
    const QString hole = holeText_();
    if (Text::isBlankText(hole)) {
        emit holeMissing();
        return;
    }
    // First press: only the picker unlocks; the time box waits for a chosen day.
    if (!editing_) {
        editing_ = true;
        changeButton_->setText(kConfirmZero);
        picker_->setEnabled(true);
        return;
    }
    const QString value = ResultQuery::zeroSettingValue(picker_->date(), timeBox_->currentText());
    if (!settings_.writeString(ResultQuery::kZeroSection, hole, value)) {
        // On a failed write the group stays in editing, so pressing again retries.
        ErrorReport::show(settings_.lastError());
        return;
    }
    editing_ = false;
    changeButton_->setText(kChangeZero);
    picker_->setEnabled(false);
    timeBox_->setEnabled(false);
}

void ZeroSurveyGroup::onDayChosen(const QDate& day) {
    if (!editing_)
        return;
    {
        const QSignalBlocker quiet(timeBox_);
        // Times of a previously chosen day go before the window adds the new ones, since
        // offerTimes() only appends.
        timeBox_->clear();
        timeBox_->setEditText(QString());
    }
    timeBox_->setEnabled(true);
    emit dayChosen(day);
}

void ZeroSurveyGroup::offerTimes(const QStringList& times) {
    const QSignalBlocker quiet(timeBox_);
    timeBox_->addItems(times);
    // The times are offered; which one counts is the user's choice.
    timeBox_->setCurrentIndex(-1);
    timeBox_->setEditText(QString());
}
