/*
 * Implements the monitoring dialog. A band of query, reference, level and action controls sits
 * above tabbed pages: the summary grid, the time chart, the profiles, the checksum and bias pages,
 * and the report form. A query loads the measured series, levels, corrections and checksums into
 * members. rebuildShown derives the shown series and summary from them, and showSeries redraws the
 * pages from those. Saving the reference or levels for the queried hole reruns only the steps that
 * depend on them. Saving, printing, export and the report all use the last query's shown series,
 * and refuse until a query has returned surveys.
 */
#include "monitoring/MonitoringWindow.h"

#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "corrections/ApplySetting.h"
#include "corrections/CorrectionText.h"
#include "monitoring/CorrectedSeries.h"
#include "monitoring/CorrectionsWindow.h"
#include "monitoring/MonitoringExport.h"
#include "monitoring/MonitoringReport.h"
#include "store/CorrectionStore.h"
#include "store/ResultCatalog.h"
#include "store/StoreTime.h"
#include "ui/Captions.h"
#include "ui/ChartPictureView.h"
#include "ui/ChartSave.h"
#include "ui/DesktopOpener.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

using namespace Monitoring;

namespace {

// The reference button's caption toggles between these two while the reference time is being
// edited.
const QString kChangeZero = QStringLiteral("更改零值");
const QString kConfirmZero = QStringLiteral("确定");
const QString kChartFolder = QStringLiteral("曲线图");
using Monitoring::kCompanyKey;
using Monitoring::kProjectKey;
using Monitoring::kReportSection;
const QString kStartupSection = QStringLiteral("开启参数");
const QString kInstrumentKey = QStringLiteral("仪器类型");

// Pixel sizes of the on-screen pictures. The time chart is also drawn at this size for the report.
const QSize kTimeChartSize(940, 540);
const QSize kProfileSize(465, 620);

// Keeps the date and time fields but relabels them as UTC. Pickers working in UTC then show the
// same wall-clock time with no time-zone shift.
QDateTime naive(const QDateTime& dt) {
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

// Pickers show dates only and work in UTC, matching naive and the startOfDay(Qt::UTC) values set
// into them.
QDateTimeEdit* makePicker(QWidget* parent, const QString& name) {
    auto* p = new QDateTimeEdit(parent);
    p->setObjectName(name);
    p->setTimeSpec(Qt::UTC);
    p->setCalendarPopup(true);
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return p;
}

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Signals are blocked so setting a value from code does not run the picker's change handlers, such
// as onZeroDateChanged.
void setPicker(QDateTimeEdit* picker, const QDateTime& value) {
    const QSignalBlocker quiet(picker);
    picker->setDateTime(naive(value));
}

// Summary cells at or past a level: yellow for a warning, red for an alarm.
class MarkDelegate : public QStyledItemDelegate {
public:
    // Row numbers are shifted by one to cellMark's numbering, where 1 is the first summary row.
    // The fill is painted before the base paint so the cell text stays on top.
    MarkDelegate(const MonitoringWindow& window, QObject* parent)
        : QStyledItemDelegate(parent), window_(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const Mark m = window_.cellMark(index.column(), index.row() + 1);
        if (m != Mark::None)
            painter->fillRect(option.rect,
                              m == Mark::Alarm ? QColor(255, 110, 110) : QColor(255, 230, 80));
        QStyledItemDelegate::paint(painter, option, index);
    }

private:
    const MonitoringWindow& window_;
};

// A level that is not set is shown as the word for "not set" rather than a number.
QString levelSummary(const WarningLevels& l) {
    const auto text = [](const std::optional<double>& v) {
        return v ? levelText(v) : QStringLiteral("未设");
    };
    return QStringLiteral("累计位移 预警 %1 / 报警 %2 mm；速率 预警 %3 / 报警 %4 mm/d")
        .arg(text(l.displacement.warning), text(l.displacement.alarm), text(l.rate.warning),
             text(l.rate.alarm));
}

} // namespace

MonitoringWindow::MonitoringWindow(const QString& programFolder, SettingsFile& settings,
                                   QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder) {
    build();
}

// Opens on a given hole and period. firstShow fills these in and runs the query once the window is
// first shown.
MonitoringWindow::MonitoringWindow(const QString& programFolder, SettingsFile& settings,
                                   const QString& hole, const QDateTime& start,
                                   const QDateTime& end, QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder), initialHole_(hole),
      initialStart_(start), initialEnd_(end) {
    build();
}

MonitoringWindow::~MonitoringWindow() = default;

void MonitoringWindow::build() {
    // The trailing slash lets folder names such as kChartFolder be appended directly.
    if (!programFolder_.isEmpty() && !programFolder_.endsWith(u'/'))
        programFolder_ += u'/';
    setObjectName(QStringLiteral("MonitoringWindow"));
    setWindowTitle(QStringLiteral("测孔监测分析"));
    resize(1180, 800);

    auto* layout = new QVBoxLayout(this);
    auto* band = new QWidget(this);
    buildBand(band);
    layout->addWidget(band);
    buildPages();
    layout->addWidget(pages_, 1);
    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setWordWrap(true);
    statusLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statusLine_);

    // The pickers start at the current date. The checksum and bias pages are drawn once before any
    // query, in their empty state.
    const QDateTime now = naive(Clock::now());
    for (QDateTimeEdit* p : {startPicker_, endPicker_, zeroDatePicker_})
        setPicker(p, now);
    checksumLimit_ = readChecksumLimit(settings_);
    drawChecksums();
    drawBias();

    // Enter presses no button, and a box without focus leaves the mouse wheel to the page.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    for (QWidget* w : findChildren<QWidget*>()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            w->setFocusPolicy(Qt::StrongFocus);
            w->installEventFilter(this);
        }
    }

    projectEdit_->setText(settings_.readString(kReportSection, kProjectKey));
    companyEdit_->setText(settings_.readString(kReportSection, kCompanyKey));

    // A failed database open is reported, but the window is still usable; later reads run inside
    // ErrorReport::guarded.
    if (!db_.open(programFolder_))
        ErrorReport::show(ErrorReport::notOpenText(db_));
}

// Only unfocused boxes are filtered. A focused combo or spin box still takes the wheel as usual.
bool MonitoringWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && !w->hasFocus()) {
            event->ignore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The reference date picker and time box start disabled. They are enabled only between the two
// presses of the reference button in onChangeZero.
void MonitoringWindow::buildBand(QWidget* band) {
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(4, 4, 4, 4);

    auto* query = new QGroupBox(QStringLiteral("查询参数"), band);
    auto* q = new QFormLayout(query);
    startPicker_ = makePicker(query, QStringLiteral("startPicker"));
    endPicker_ = makePicker(query, QStringLiteral("endPicker"));
    holeBox_ = new QComboBox(query);
    holeBox_->setObjectName(QStringLiteral("holeBox"));
    holeBox_->setEditable(true);
    holeBox_->setMinimumWidth(110);
    q->addRow(new QLabel(QStringLiteral("开始时间："), query), startPicker_);
    q->addRow(new QLabel(QStringLiteral("结束时间："), query), endPicker_);
    q->addRow(new QLabel(QStringLiteral("测孔名称"), query), holeBox_);
    row->addWidget(query);

    auto* zero = new QGroupBox(QStringLiteral("参考测量"), band);
    auto* z = new QFormLayout(zero);
    zeroDatePicker_ = makePicker(zero, QStringLiteral("zeroDatePicker"));
    zeroDatePicker_->setEnabled(false);
    zeroTimeBox_ = new QComboBox(zero);
    zeroTimeBox_->setObjectName(QStringLiteral("zeroTimeBox"));
    zeroTimeBox_->setEditable(true);
    zeroTimeBox_->setEnabled(false);
    changeZeroButton_ = makeButton(kChangeZero, QStringLiteral("changeZeroButton"), zero);
    z->addRow(new QLabel(QStringLiteral("零值时刻："), zero), zeroDatePicker_);
    z->addRow(QString(), zeroTimeBox_);
    z->addRow(QString(), changeZeroButton_);
    row->addWidget(zero);

    auto* levels = new QGroupBox(QStringLiteral("预警值"), band);
    auto* l = new QFormLayout(levels);
    QLabel* const labels[] = {new QLabel(QStringLiteral("累计位移预警(mm)："), levels),
                              new QLabel(QStringLiteral("累计位移报警(mm)："), levels),
                              new QLabel(QStringLiteral("位移速率预警(mm/d)："), levels),
                              new QLabel(QStringLiteral("位移速率报警(mm/d)："), levels)};
    const char* const names[] = {"displacementWarningEdit", "displacementAlarmEdit",
                                 "rateWarningEdit", "rateAlarmEdit"};
    for (int i = 0; i < 4; ++i) {
        levelEdits_[i] = new QLineEdit(levels);
        levelEdits_[i]->setObjectName(QString::fromLatin1(names[i]));
        levelEdits_[i]->setMaximumWidth(80);
        l->addRow(labels[i], levelEdits_[i]);
    }
    saveLevelsButton_ =
        makeButton(QStringLiteral("保存预警值"), QStringLiteral("saveLevelsButton"), levels);
    l->addRow(QString(), saveLevelsButton_);
    row->addWidget(levels);

    auto* actions = new QVBoxLayout;
    queryButton_ = makeButton(QStringLiteral("查询"), QStringLiteral("queryButton"), band);
    exportButton_ = makeButton(QStringLiteral("导出EXCEL"), QStringLiteral("exportButton"), band);
    saveChartButton_ =
        makeButton(QStringLiteral("保存图片"), QStringLiteral("saveChartButton"), band);
    printChartButton_ =
        makeButton(QStringLiteral("打印图形"), QStringLiteral("printChartButton"), band);
    for (QPushButton* b : {queryButton_, exportButton_, saveChartButton_, printChartButton_})
        actions->addWidget(b);
    applyCorrectionsBox_ = new QCheckBox(QStringLiteral("应用修正"), band);
    applyCorrectionsBox_->setObjectName(QStringLiteral("applyCorrectionsBox"));
    // The choice made last time, in this window or the result query window.
    applyCorrectionsBox_->setChecked(Corrections::applyRemembered(settings_));
    correctionsButton_ =
        makeButton(QStringLiteral("修正记录"), QStringLiteral("correctionsButton"), band);
    actions->addWidget(applyCorrectionsBox_);
    actions->addWidget(correctionsButton_);
    actions->addStretch();
    row->addLayout(actions);
    row->addStretch();

    // editTextChanged fires on every keystroke in the editable hole box, so onHoleChanged runs for
    // each typed character.
    connect(holeBox_, &QComboBox::editTextChanged, this, &MonitoringWindow::onHoleChanged);
    connect(changeZeroButton_, &QPushButton::clicked, this, &MonitoringWindow::onChangeZero);
    connect(zeroDatePicker_, &QDateTimeEdit::dateChanged, this,
            &MonitoringWindow::onZeroDateChanged);
    connect(saveLevelsButton_, &QPushButton::clicked, this, &MonitoringWindow::onSaveLevels);
    connect(queryButton_, &QPushButton::clicked, this, &MonitoringWindow::onQuery);
    connect(exportButton_, &QPushButton::clicked, this, &MonitoringWindow::onExport);
    connect(saveChartButton_, &QPushButton::clicked, this, &MonitoringWindow::onSaveChart);
    connect(printChartButton_, &QPushButton::clicked, this, &MonitoringWindow::onPrintChart);
    connect(applyCorrectionsBox_, &QCheckBox::toggled, this, &MonitoringWindow::onApplyCorrections);
    connect(correctionsButton_, &QPushButton::clicked, this, &MonitoringWindow::onOpenCorrections);
}

// Summary column widths are 40, 120 and 140 px for the first three columns and 90 for the rest.
// The grid starts with two rows, the minimum that fillGrid also keeps.
void MonitoringWindow::buildPages() {
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));

    grid_ = new StringGrid(pages_);
    grid_->setObjectName(QStringLiteral("summaryGrid"));
    grid_->setItemDelegate(new MarkDelegate(*this, grid_));
    const QStringList titles = summaryTitles();
    QList<int> widths;
    for (int c = 0; c < titles.size(); ++c)
        widths << (c == 0 ? 40 : c == 1 ? 120 : c == 2 ? 140 : 90);
    grid_->setLayout(titles, widths);
    grid_->setGridRowCount(2);
    pages_->addTab(grid_, QStringLiteral("汇总表"));

    auto* timePage = new QWidget(pages_);
    timePage->setObjectName(QStringLiteral("timePage"));
    auto* tl = new QHBoxLayout(timePage);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("位移分量："), timePage));
    quantityBox_ = new QComboBox(timePage);
    quantityBox_->setObjectName(QStringLiteral("quantityBox"));
    // drawTimeChart casts the current index to Quantity, so the items must be added in the order
    // of the enum values.
    for (Quantity q : kQuantities)
        quantityBox_->addItem(quantityName(q));
    quantityBox_->setCurrentIndex(int(Quantity::Resultant));
    side->addWidget(quantityBox_);
    side->addWidget(new QLabel(QStringLiteral("深度(m)："), timePage));
    depthList_ = new QListWidget(timePage);
    depthList_->setObjectName(QStringLiteral("depthList"));
    depthList_->setMaximumWidth(140);
    side->addWidget(depthList_, 1);
    tl->addLayout(side);
    auto* timeScroll = new QScrollArea(timePage);
    timeView_ = new ChartPictureView;
    timeView_->setObjectName(QStringLiteral("timeChartView"));
    timeScroll->setWidget(timeView_);
    timeScroll->setWidgetResizable(true);
    tl->addWidget(timeScroll, 1);
    // The readout label is a child of the chart view, so onTimePointer moves it in the view's own
    // coordinates.
    readoutLabel_ = new QLabel(timeView_);
    readoutLabel_->setObjectName(QStringLiteral("readoutLabel"));
    readoutLabel_->setStyleSheet(QStringLiteral("color: red; background: white"));
    readoutLabel_->hide();
    pages_->addTab(timePage, QStringLiteral("位移—时间曲线"));

    auto* profilePage = new QWidget(pages_);
    profilePage->setObjectName(QStringLiteral("profilePage"));
    auto* pl = new QHBoxLayout(profilePage);
    auto* pside = new QVBoxLayout;
    pside->addWidget(new QLabel(QStringLiteral("测量："), profilePage));
    surveyList_ = new QListWidget(profilePage);
    surveyList_->setObjectName(QStringLiteral("surveyList"));
    surveyList_->setMaximumWidth(160);
    pside->addWidget(surveyList_, 1);
    pl->addLayout(pside);
    auto* profileScroll = new QScrollArea(profilePage);
    auto* pictures = new QWidget;
    auto* row = new QHBoxLayout(pictures);
    profileView_ = new ChartPictureView(pictures);
    profileView_->setObjectName(QStringLiteral("profileView"));
    incrementView_ = new ChartPictureView(pictures);
    incrementView_->setObjectName(QStringLiteral("incrementView"));
    row->addWidget(profileView_);
    row->addWidget(incrementView_);
    row->addStretch();
    profileScroll->setWidget(pictures);
    profileScroll->setWidgetResizable(true);
    pl->addWidget(profileScroll, 1);
    pages_->addTab(profilePage, QStringLiteral("剖面图"));
    buildChecksumPage();
    buildBiasPage();

    auto* reportPage = new QWidget(pages_);
    reportPage->setObjectName(QStringLiteral("reportPage"));
    auto* rl = new QFormLayout(reportPage);
    projectEdit_ = new QLineEdit(reportPage);
    projectEdit_->setObjectName(QStringLiteral("projectEdit"));
    companyEdit_ = new QLineEdit(reportPage);
    companyEdit_->setObjectName(QStringLiteral("companyEdit"));
    notesEdit_ = new QPlainTextEdit(reportPage);
    notesEdit_->setObjectName(QStringLiteral("notesEdit"));
    reportButton_ =
        makeButton(QStringLiteral("生成监测报告"), QStringLiteral("reportButton"), reportPage);
    rl->addRow(new QLabel(QStringLiteral("工程名称："), reportPage), projectEdit_);
    rl->addRow(new QLabel(QStringLiteral("监测单位："), reportPage), companyEdit_);
    rl->addRow(new QLabel(QStringLiteral("备注："), reportPage), notesEdit_);
    rl->addRow(QString(), reportButton_);
    pages_->addTab(reportPage, QStringLiteral("监测报告"));

    // Changing the quantity or a check box redraws at once. fillChoiceLists blocks these lists'
    // signals while refilling them.
    connect(quantityBox_, &QComboBox::currentIndexChanged, this, [this] { drawTimeChart(); });
    connect(depthList_, &QListWidget::itemChanged, this, [this] { drawTimeChart(); });
    connect(surveyList_, &QListWidget::itemChanged, this, [this] { drawProfiles(); });
    connect(timeView_, &ChartPictureView::pointerMoved, this, &MonitoringWindow::onTimePointer);
    connect(reportButton_, &QPushButton::clicked, this, &MonitoringWindow::onReport);
}

// The database is read only on the first show, so reopening the window keeps what it shows.
void MonitoringWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    ErrorReport::guarded([this] { firstShow(); });
}

void MonitoringWindow::firstShow() {
    {
        // Signals are blocked while filling, so listing the holes does not trigger onHoleChanged.
        // The box is then left empty.
        const QSignalBlocker quiet(holeBox_);
        holeBox_->addItems(ResultCatalog::holeNames(db_));
        holeBox_->setCurrentIndex(-1);
        holeBox_->setEditText(QString());
    }
    // From the first survey's day to the last survey's day, as the result query window.
    if (const auto s = ResultCatalog::span(db_)) {
        setPicker(startPicker_, s->first.date().startOfDay(Qt::UTC));
        setPicker(endPicker_, s->last.date().startOfDay(Qt::UTC));
    }
    // setEditText runs onHoleChanged, which may move the pickers to the hole's span. The given
    // start and end are set afterwards so they take precedence, and then the query runs.
    if (initialHole_) {
        holeBox_->setEditText(*initialHole_);
        setPicker(startPicker_, initialStart_);
        setPicker(endPicker_, initialEnd_);
        onQuery();
    }
}

// ---------------------------------------------------------------- hole, reference, levels

void MonitoringWindow::onHoleChanged(const QString& text) {
    ErrorReport::guarded([&] {
        // The remembered reference is stored as "date time" text. It is applied only when both
        // parts are present; an unparsable date falls back to the current time.
        const QString hole = Text::trimmed(text);
        const QStringList parts =
            settings_.readString(kZeroSection, hole).split(u' ', Qt::SkipEmptyParts);
        if (!hole.isEmpty() && parts.size() >= 2) {
            const std::optional<QDateTime> date = StoreTime::parse(parts[0]);
            setPicker(zeroDatePicker_, date ? *date : Clock::now());
            const QSignalBlocker quiet(zeroTimeBox_);
            zeroTimeBox_->setEditText(parts[1]);
        }
        showLevels();
        // Moving the pickers to the hole's first and last survey days means a newly chosen hole is
        // queried over its whole record by default.
        if (const auto s = ResultCatalog::span(db_, hole)) {
            setPicker(startPicker_, s->first.date().startOfDay(Qt::UTC));
            setPicker(endPicker_, s->last.date().startOfDay(Qt::UTC));
        }
    });
}

void MonitoringWindow::showLevels() {
    const WarningLevels l = WarningLevels::read(settings_, holeBox_->currentText());
    const std::optional<double> values[] = {l.displacement.warning, l.displacement.alarm,
                                            l.rate.warning, l.rate.alarm};
    // The four edits are filled in the same order as levelEdits_: displacement warning,
    // displacement alarm, rate warning, rate alarm.
    for (int i = 0; i < 4; ++i)
        levelEdits_[i]->setText(levelText(values[i]));
}

void MonitoringWindow::onChangeZero() {
    const QString hole = Text::trimmed(holeBox_->currentText());
    if (hole.isEmpty()) {
        Dialogs::get().info(QStringLiteral("请选择一个测孔!"), Caption::kInfo);
        return;
    }
    // First press: editing is enabled, and the time box is filled with that day's survey times
    // while keeping the remembered time. The second press saves the reference.
    if (!editingZero_) {
        editingZero_ = true;
        changeZeroButton_->setText(kConfirmZero);
        zeroDatePicker_->setEnabled(true);
        zeroTimeBox_->setEnabled(true);
        listZeroTimes(true);
        return;
    }
    // A blank time means midnight. The saved value is the picker's date plus the time, e.g.
    // "yyyy-MM-dd 00:00:00".
    const QString time = Text::isBlankText(zeroTimeBox_->currentText())
                             ? QStringLiteral("00:00:00")
                             : Text::trimmed(zeroTimeBox_->currentText());
    const QString value =
        zeroDatePicker_->date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time;
    if (!settings_.writeString(kZeroSection, hole, value)) {
        ErrorReport::show(settings_.lastError());
        return;
    }
    editingZero_ = false;
    changeZeroButton_->setText(kChangeZero);
    zeroDatePicker_->setEnabled(false);
    zeroTimeBox_->setEnabled(false);
    // What is shown was relative to the old reference.
    if (queried_ && Text::foldKey(hole) == Text::foldKey(hole_))
        ErrorReport::guarded([this] { runQuery(hole_, period_); });
}

void MonitoringWindow::onZeroDateChanged() {
    if (editingZero_)
        listZeroTimes(false);
}

void MonitoringWindow::listZeroTimes(bool keepTyped) {
    ErrorReport::guarded([&] {
        const QStringList times = ResultCatalog::surveyTimesOfDay(
            db_, Text::trimmed(holeBox_->currentText()), zeroDatePicker_->date());
        const QSignalBlocker quiet(zeroTimeBox_);
        // The remembered time stays as written; another day offers its first survey.
        const QString typed = keepTyped ? zeroTimeBox_->currentText() : QString();
        zeroTimeBox_->clear();
        zeroTimeBox_->addItems(times);
        zeroTimeBox_->setEditText(!typed.isEmpty() || times.isEmpty() ? typed : times.first());
    });
}

void MonitoringWindow::onSaveLevels() {
    const QString hole = Text::trimmed(holeBox_->currentText());
    if (hole.isEmpty()) {
        Dialogs::get().info(QStringLiteral("请选择一个测孔!"), Caption::kInfo);
        return;
    }
    std::optional<double> values[4];
    // Nothing is written unless all four edits parse. The first one that fails takes the focus and
    // stops the save.
    for (int i = 0; i < 4; ++i) {
        const auto v = parseLevel(levelEdits_[i]->text());
        if (!v) {
            levelEdits_[i]->setFocus();
            Dialogs::get().error(QStringLiteral("预警值必须是不小于0的数字，或者不填！"),
                                 Caption::kError);
            return;
        }
        values[i] = *v;
    }
    WarningLevels l;
    l.displacement = {values[0], values[1]};
    l.rate = {values[2], values[3]};
    QString error;
    if (!l.write(settings_, hole, &error)) {
        ErrorReport::show(error);
        return;
    }
    showLevels();
    // Levels affect only the summary marks and charts, so the series is kept and only the summary
    // is recomputed.
    if (queried_ && Text::foldKey(hole) == Text::foldKey(hole_)) {
        levels_ = l;
        summary_ = summarize(series_, levels_);
        showSeries();
    }
}

// ---------------------------------------------------------------- query and display

void MonitoringWindow::onQuery() {
    // A period is whole days, the end day included, as in the result query window.
    if (startPicker_->date() > endPicker_->date()) {
        Dialogs::get().error(QStringLiteral("开始时间不能大于或等于结束时间！"), Caption::kError);
        return;
    }
    if (Text::isBlankText(holeBox_->currentText())) {
        Dialogs::get().info(QStringLiteral("请选择一个测孔!"), Caption::kInfo);
        return;
    }
    // The period runs from 00:00:00 of the start day to 23:59:59 of the end day, so a single day
    // (start equal to end) is allowed.
    const Period period{StoreTime::format(startPicker_->date().startOfDay(Qt::UTC)),
                        StoreTime::format(QDateTime(endPicker_->date(), QTime(23, 59, 59)))};
    ErrorReport::guarded([&] { runQuery(Text::trimmed(holeBox_->currentText()), period); });
}

void MonitoringWindow::runQuery(const QString& hole, const Period& period) {
    // Everything is computed before anything shown changes, so a failure leaves the window
    // as it was.
    Series measured =
        load(db_, hole, period, rememberedReference(settings_, hole).value_or(QString()));
    WarningLevels levels = WarningLevels::read(settings_, hole);
    std::vector<Correction> corrections = CorrectionStore(db_).inForce(hole);
    const ChecksumLimit limit = readChecksumLimit(settings_);
    SeriesChecksums checksums = loadChecksums(db_, measured, period, limit);
    hole_ = hole;
    period_ = period;
    measured_ = std::move(measured);
    levels_ = levels;
    corrections_ = std::move(corrections);
    checksums_ = std::move(checksums);
    checksumLimit_ = limit;
    // Any estimate made for the previous query no longer applies to the new data.
    estimate_.reset();
    estimateSurvey_ = -1;
    queried_ = true;
    rebuildShown();
    // The lists must be filled before showSeries, because drawTimeChart and drawProfiles read the
    // checked depths and surveys from them.
    fillChoiceLists();
    fillBiasSurveys();
    showSeries();
}

void MonitoringWindow::rebuildShown() {
    // The shown series is either a corrected copy or the measured one. Checksum notes and the
    // summary are both derived from it, so the marks follow the corrected values when corrections
    // are applied.
    series_ = applyCorrectionsBox_->isChecked() ? corrected(measured_, corrections_) : measured_;
    noteChecksums(series_, checksums_);
    summary_ = summarize(series_, levels_);
}

void MonitoringWindow::showSeries() {
    fillGrid();
    drawTimeChart();
    drawProfiles();
    drawChecksums();
    QString status = statusText(series_, summary_, levels_);
    if (applyCorrectionsBox_->isChecked()) {
        const auto corrected = std::count_if(series_.surveys.cbegin(), series_.surveys.cend(),
                                             [](const Survey& s) { return !s.applied.empty(); });
        // The status line also counts the surveys that carry at least one applied correction.
        status += QStringLiteral("已应用修正：%1 次测量已修正。").arg(corrected);
    }
    statusLine_->setText(status);
}

void MonitoringWindow::fillGrid() {
    QList<QStringList> rows;
    rows.reserve(qsizetype(summary_.rows.size()));
    for (const SummaryRow& row : summary_.rows)
        rows << summaryCells(series_, row);
    // A title row plus one row per survey, and never fewer than two rows, even for an empty
    // result.
    grid_->setGridRowCount(std::max(2, int(rows.size()) + 1));
    grid_->grid().setDataRows(rows);
}

Mark MonitoringWindow::cellMark(int column, int gridRow) const {
    // Grid row 1 maps to summary row 0. Rows outside the summary, and columns that are neither a
    // displacement nor a rate column of some quantity, are unmarked.
    if (gridRow < 1 || size_t(gridRow) > summary_.rows.size())
        return Mark::None;
    const SummaryRow& row = summary_.rows[size_t(gridRow - 1)];
    for (Quantity q : kQuantities) {
        if (column == displacementColumn(q))
            return row.displacementMark[int(q)];
        if (column == rateColumn(q))
            return row.rateMark[int(q)];
    }
    return Mark::None;
}

void MonitoringWindow::fillChoiceLists() {
    const std::vector<double> depths = DisplacementTimeChart::defaultDepths(series_, summary_);
    {
        const QSignalBlocker quiet(depthList_);
        depthList_->clear();
        for (double d : series_.depths) {
            auto* item = new QListWidgetItem(depthText(d), depthList_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The depth is stored as a double, so chosenDepths returns values identical to the
            // series' depths for Survey::indexOf.
            item->setData(Qt::UserRole, d);
            item->setCheckState(std::find(depths.cbegin(), depths.cend(), d) != depths.cend()
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
    }
    const std::vector<int> surveys = DepthProfileChart::defaultSurveys(series_);
    {
        const QSignalBlocker quiet(surveyList_);
        surveyList_->clear();
        // One item per survey in series order, coloured with lineColour of its index.
        // chosenSurveys relies on the list row equalling the survey index.
        for (size_t i = 0; i < series_.surveys.size(); ++i) {
            auto* item = new QListWidgetItem(timeText(series_.surveys[i].time0), surveyList_);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setForeground(lineColour(int(i)));
            item->setCheckState(std::find(surveys.cbegin(), surveys.cend(), int(i)) !=
                                        surveys.cend()
                                    ? Qt::Checked
                                    : Qt::Unchecked);
        }
    }
}

std::vector<double> MonitoringWindow::chosenDepths() const {
    std::vector<double> out;
    for (int i = 0; i < depthList_->count(); ++i)
        if (depthList_->item(i)->checkState() == Qt::Checked)
            out.push_back(depthList_->item(i)->data(Qt::UserRole).toDouble());
    return out;
}

std::vector<int> MonitoringWindow::chosenSurveys() const {
    std::vector<int> out;
    for (int i = 0; i < surveyList_->count(); ++i)
        if (surveyList_->item(i)->checkState() == Qt::Checked)
            out.push_back(i);
    return out;
}

void MonitoringWindow::drawTimeChart() {
    // timeData_ is kept for the pointer readout and for the report, which redraws the chart from
    // it.
    timeData_ = DisplacementTimeChart::build(
        series_, chosenDepths(), Quantity(quantityBox_->currentIndex()), levels_.displacement);
    timeView_->setPicture(DisplacementTimeChart::draw(timeData_, kTimeChartSize));
    // Any readout shown belongs to the previous picture, so it is hidden.
    readoutLabel_->hide();
}

void MonitoringWindow::drawProfiles() {
    const std::vector<int> surveys = chosenSurveys();
    profileView_->setPicture(DepthProfileChart::draw(
        DepthProfileChart::build(series_, surveys, DepthProfileChart::Kind::Cumulative,
                                 levels_.displacement),
        kProfileSize));
    incrementView_->setPicture(DepthProfileChart::draw(
        DepthProfileChart::build(series_, surveys, DepthProfileChart::Kind::Incremental,
                                 levels_.displacement),
        kProfileSize));
}

QImage MonitoringWindow::timeChartPicture() const {
    return timeView_->picture();
}

QImage MonitoringWindow::profilePicture() const {
    const QImage& a = profileView_->picture();
    const QImage& b = incrementView_->picture();
    // The two profiles are placed side by side at the height of the taller one. A shorter one
    // leaves white below it.
    QImage both(a.width() + b.width(), std::max(a.height(), b.height()), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, a);
    p.drawImage(a.width(), 0, b);
    return both;
}

void MonitoringWindow::onTimePointer(QPoint pos) {
    readoutLabel_->hide();
    const std::optional<QString> text =
        DisplacementTimeChart::readout(timeData_, timeView_->picture().size(), pos);
    if (!text)
        return;
    readoutLabel_->setText(*text);
    readoutLabel_->adjustSize();
    const int w = timeView_->picture().width();
    // The label sits 14 px above the pointer, and flips to the left of it when it would pass the
    // picture's right edge.
    readoutLabel_->move(pos.x() + readoutLabel_->width() > w - 2 ? pos.x() - readoutLabel_->width()
                                                                 : pos.x(),
                        pos.y() - 14);
    readoutLabel_->show();
}

// ---------------------------------------------------------------- save, print, export, report

bool MonitoringWindow::haveData() {
    if (queried_ && !series_.empty())
        return true;
    Dialogs::get().info(QStringLiteral("没有可用的监测数据，请先查询测孔！"), Caption::kInfo);
    return false;
}

QImage MonitoringWindow::currentChart() const {
    // The profile tab gives the combined profile picture; every other tab, including the summary
    // and report pages, gives the time chart.
    if (pages_->currentWidget() && pages_->currentWidget()->objectName() == u"profilePage")
        return profilePicture();
    return timeChartPicture();
}

void MonitoringWindow::onSaveChart() {
    if (!haveData())
        return;
    ErrorReport::guarded([this] {
        const QString folder = programFolder_ + kChartFolder;
        QDir().mkpath(folder);
        QString name = Dialogs::get().saveFile(QStringLiteral("保存图片"), folder,
                                               QStringLiteral("PNG 图片 (*.png)"));
        if (name.isEmpty())
            return;
        // A name typed without the extension gets ".png" appended, matching the format passed to
        // save.
        if (!name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
            name += QStringLiteral(".png");
        if (!currentChart().save(name, "PNG")) {
            ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(name));
            return;
        }
        Dialogs::get().info(QStringLiteral("保存成功!"), Caption::kNotice);
    });
}

void MonitoringWindow::onPrintChart() {
    if (!haveData())
        return;
    ChartSave::print(currentChart());
}

void MonitoringWindow::onExport() {
    if (!haveData())
        return;
    ErrorReport::guarded([this] {
        exportToSpreadsheet(
            monitoringExport(series_, summary_, chosenDepths(), applyCorrectionsBox_->isChecked()));
    });
}

void MonitoringWindow::onReport() {
    if (!haveData())
        return;
    ErrorReport::guarded([this] { writeReport(); });
}

// The suggested name combines the hole and today's date. The project and company are saved before
// the report is built, whether or not the writing later succeeds.
void MonitoringWindow::writeReport() {
    const QString folder = Spreadsheet::exportFolder();
    QDir().mkpath(folder);
    const QString suggested =
        folder +
        QStringLiteral("/监测报告_%1_%2.pdf")
            .arg(Text::trimmed(hole_), Clock::now().toString(QStringLiteral("yyyy-MM-dd")));
    QString path = Dialogs::get().saveFile(QStringLiteral("生成监测报告"), suggested,
                                           QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // The header's project and company are remembered for the next report.
    settings_.writeString(kReportSection, kProjectKey, Text::trimmed(projectEdit_->text()));
    settings_.writeString(kReportSection, kCompanyKey, Text::trimmed(companyEdit_->text()));

    ReportContent c;
    c.project = Text::trimmed(projectEdit_->text());
    c.company = Text::trimmed(companyEdit_->text());
    c.hole = Text::trimmed(hole_);
    c.holeDepth = depthText(series_.holeDepth());
    c.instrument = settings_.readString(kStartupSection, kInstrumentKey);
    c.reference = timeText(series_.referenceTime);
    if (series_.source == ReferenceSource::FirstSurvey)
        c.reference += QStringLiteral("（本时段第一次测量）");
    // The first ten characters of the stored period bounds give their date parts.
    c.period = period_.start.left(10) + QStringLiteral(" 至 ") + period_.end.left(10);
    c.date = Clock::now();
    const std::vector<int> surveys = chosenSurveys();
    // The profiles are redrawn at 1000×900 for print from the checked surveys. The time chart
    // reuses the on-screen timeData_ and size.
    c.profile = DepthProfileChart::draw(
        DepthProfileChart::build(series_, surveys, DepthProfileChart::Kind::Cumulative,
                                 levels_.displacement),
        QSize(1000, 900));
    c.incremental = DepthProfileChart::draw(
        DepthProfileChart::build(series_, surveys, DepthProfileChart::Kind::Incremental,
                                 levels_.displacement),
        QSize(1000, 900));
    c.timeChart = DisplacementTimeChart::draw(timeData_, kTimeChartSize);
    c.tableTitles = summaryTitles();
    for (size_t r = 0; r < summary_.rows.size(); ++r) {
        c.tableRows << summaryCells(series_, summary_.rows[r]);
        QList<Mark> marks;
        // Marks are built per column with the same cellMark the grid uses, so the table's colours
        // match the window's.
        for (int col = 0; col < c.tableTitles.size(); ++col)
            marks << cellMark(col, int(r) + 1);
        c.tableMarks << marks;
    }
    c.levels = levelSummary(levels_);
    c.exceedances = exceedanceLines(series_, summary_);
    c.correctionsApplied = applyCorrectionsBox_->isChecked();
    // One line per applied correction, prefixed with the survey's time and number.
    for (const Survey& s : series_.surveys)
        for (const Correction& applied : s.applied)
            c.corrections << timeText(s.time0) + u' ' + s.number0 + u' ' +
                                 Corrections::correctionText(applied);
    c.notes = notesEdit_->toPlainText();

    QString error;
    if (!Monitoring::writeReport(c, path, &error)) {
        Dialogs::get().error(QStringLiteral("监测报告写入失败：") + QDir::toNativeSeparators(path) +
                                 (error.isEmpty() ? QString() : u'\n' + error),
                             Caption::kError);
        return;
    }
    // The report is written even when no program can open it; the user is then told where it was
    // saved.
    if (!DesktopOpener::open(path))
        Dialogs::get().info(QStringLiteral("监测报告已保存在") + QDir::toNativeSeparators(path) +
                                QStringLiteral("，但没有可以打开它的PDF阅读器。"),
                            Caption::kNotice);
}
