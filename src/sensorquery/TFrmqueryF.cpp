/*
 * Builds and runs the sensor query dialog TFrmqueryF and TChartImage, the widget that shows its
 * chart picture and reports the mouse over it. The constructor lays out the top strip and the two
 * stacked pages, then FormCreate fills the tick list from the database; FormShow, on the first
 * show only, sets up the grid and the tool bar. Ticking, the pickers and the radio buttons set the
 * run-wide table and chart switches, and BitDataClick and BitDrawClick query and rebuild the table
 * or chart only while their switch is set, then clear it. settingFromCode_ keeps changes made by
 * code to ticks and pickers from running the user handlers.
 */
#include "sensorquery/TFrmqueryF.h"

#include "common/Clock.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "common/SettingsFile.h"
#include "ui/SheetExport.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kCaptionError = QStringLiteral("错误提示");
const QString kCaptionInfo = QStringLiteral("提示信息");
const QString kNoData = QStringLiteral("没有任何数据！");
const QString kChartFolder = QStringLiteral("曲线图");
// At most nine ticked items may be drawn at once; collectAndDraw refuses ten or more.
constexpr int kMaxCurves = 9;

const QStringList kTitles = {
    QStringLiteral("序号"),
    QStringLiteral("         传感器编号"),
    QStringLiteral("                 时间"),
    QStringLiteral("    传感器型号"),
    QStringLiteral("       传感器名称"),
    QStringLiteral("       数据1"),
    QStringLiteral("       单位1"),
    QStringLiteral("       数据2"),
    QStringLiteral("       单位2"),
    QStringLiteral("       温度"),
};
// Widths of the ten columns of kTitles, in the same order; StringGrid::setLayout takes both lists
// together.
const QList<int> kWidths = {40, 120, 140, 90, 100, 80, 80, 80, 80, 80};

// The pickers carry the date and time fields as they are, in UTC so that no time zone rule
// shifts a time that the local clock skips.
QDateTime naive(const QDateTime& dt) {
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

QDateTimeEdit* makePicker(QWidget* parent) {
    auto* p = new QDateTimeEdit(parent);
    // The UTC spec matches naive(), so a value set by setDateTime and read back by dateTime keeps
    // its date and time fields unchanged.
    p->setTimeSpec(Qt::UTC);
    p->setCalendarPopup(true);
    // Only the date shows, but the time of day is still carried and compared in check().
    p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return p;
}

} // namespace

// ---------------------------------------------------------------- TChartImage

TChartImage::TChartImage(QWidget* parent) : QWidget(parent) {
    // Tracking makes mouseMoveEvent fire without a pressed button, which the coordinate read-out
    // needs.
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void TChartImage::setPicture(const QImage& image) {
    // The picture is drawn unscaled at the top left by paintEvent, so one drawn for an older
    // widget size shows as it was until the next drawing.
    picture_ = image;
    update();
}

void TChartImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture_.isNull())
        p.drawImage(0, 0, picture_);
}

void TChartImage::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void TChartImage::leaveEvent(QEvent* event) {
    // The point (-1,-1) reports that the mouse has left the widget; Image1MouseMove receives it
    // like any other position.
    emit mouseMoved(QPoint(-1, -1));
    QWidget::leaveEvent(event);
}

void TChartImage::resizeEvent(QResizeEvent* event) {
    // Base handling comes first, so size() already holds the new size when the resized handler
    // redraws the chart.
    QWidget::resizeEvent(event);
    emit resized();
}

// ---------------------------------------------------------------- TFrmqueryF

TFrmqueryF::RunState& TFrmqueryF::runState() {
    // A function-local static lives for the whole program run, so the switches and the grid and
    // read-out settings survive closing and reopening the window.
    static RunState state;
    return state;
}

TFrmqueryF::TFrmqueryF(Database& db, SettingsFile& settings, const QString& programFolder,
                       QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), programFolder_(programFolder) {
    // An empty folder stays empty, giving chartFolder() the relative path "曲线图"; any other gets
    // the trailing '/' that chartFolder() concatenates onto.
    if (!programFolder_.isEmpty() && !programFolder_.endsWith(u'/'))
        programFolder_ += u'/';
    setWindowTitle(QStringLiteral("非测斜仪数据查询"));
    resize(1121, 649);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* strip = new QWidget(this);
    strip->setFixedHeight(123);
    buildTopStrip(strip);
    layout->addWidget(strip);
    // buildTopStrip creates the list and pickers that FormCreate fills, and buildPages creates
    // PageControl1 that the next line adds, so FormCreate must come last.
    buildPages();
    layout->addWidget(PageControl1, 1);

    FormCreate();
}

TFrmqueryF::~TFrmqueryF() = default;

void TFrmqueryF::buildTopStrip(QWidget* strip) {
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    GroupBox1 = new QGroupBox(QStringLiteral("时间"), strip);
    GroupBox1->setFixedWidth(200);
    {
        auto* g = new QGridLayout(GroupBox1);
        g->addWidget(new QLabel(QStringLiteral("开始日期： "), GroupBox1), 0, 0);
        DatePStart = makePicker(GroupBox1);
        g->addWidget(DatePStart, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("结束日期： "), GroupBox1), 1, 0);
        DatePEnd = makePicker(GroupBox1);
        g->addWidget(DatePEnd, 1, 1);
    }
    row->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("选择传感器"), strip);
    GroupBox2->setFixedWidth(424);
    {
        auto* h = new QHBoxLayout(GroupBox2);
        h->setContentsMargins(4, 2, 4, 4);
        CheckListBox1 = new QListWidget(GroupBox2);
        // Four columns: the items run down a column and on into the next.
        CheckListBox1->setFlow(QListView::TopToBottom);
        CheckListBox1->setWrapping(true);
        CheckListBox1->setResizeMode(QListView::Adjust);
        CheckListBox1->setUniformItemSizes(true);
        // A fixed cell of 82 by 18 pixels for every item, so the number of items per column
        // follows from the list height.
        CheckListBox1->setGridSize(QSize(82, 18));
        h->addWidget(CheckListBox1, 1);
        auto* buttons = new QVBoxLayout();
        Button1 = new QPushButton(QStringLiteral("全选"), GroupBox2);
        Button2 = new QPushButton(QStringLiteral("清除"), GroupBox2);
        for (QPushButton* b : {Button1, Button2}) {
            b->setFixedSize(40, 22);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        h->addLayout(buttons);
    }
    row->addWidget(GroupBox2);

    GroupBox3 = new QGroupBox(QStringLiteral("作图数据"), strip);
    GroupBox3->setFixedWidth(128);
    {
        auto* g = new QGridLayout(GroupBox3);
        g->setContentsMargins(6, 2, 6, 4);
        RB1 = new QRadioButton(QStringLiteral("数据1"), GroupBox3);
        RB2 = new QRadioButton(QStringLiteral("数据2"), GroupBox3);
        RB3 = new QRadioButton(QStringLiteral("温度"), GroupBox3);
        Edit1 = new QLineEdit(GroupBox3);
        Edit2 = new QLineEdit(GroupBox3);
        Edit3 = new QLineEdit(QStringLiteral("℃"), GroupBox3);
        const QList<QPair<QRadioButton*, QLineEdit*>> rows = {
            {RB1, Edit1}, {RB2, Edit2}, {RB3, Edit3}};
        for (int i = 0; i < rows.size(); ++i) {
            g->addWidget(rows[i].first, i, 0);
            rows[i].second->setFixedWidth(44);
            g->addWidget(rows[i].second, i, 1);
        }
        // Data2 is checked at the start, matching the default quantity in collectAndDraw.
        RB2->setChecked(true);
    }
    row->addWidget(GroupBox3);

    auto* panel = new QWidget(strip);
    {
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        auto* buttons = new QHBoxLayout();
        BitData = new QPushButton(QStringLiteral("数据"), panel);
        BitDraw = new QPushButton(QStringLiteral("图形"), panel);
        for (QPushButton* b : {BitData, BitDraw}) {
            b->setFixedSize(80, 30);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        v->addLayout(buttons);
        ToolBar1 = new QToolBar(panel);
        ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
        tb_grid = ToolBar1->addAction(QStringLiteral("显示网格"));
        tb_grid->setCheckable(true);
        tb_ZB = ToolBar1->addAction(QStringLiteral("显示坐标"));
        tb_ZB->setCheckable(true);
        tb_save = ToolBar1->addAction(QStringLiteral("保存图片"));
        tb_excel = ToolBar1->addAction(QStringLiteral("导出execl"));
        ToolButton1 = ToolBar1->addAction(QStringLiteral("删除行"));
        v->addWidget(ToolBar1);
        v->addStretch(1);
    }
    row->addWidget(panel, 1);

    // itemChanged also fires for changes made by code; the flag keeps bulk ticking in Button1Click
    // and Button2Click and the filling in FormCreate from running the tick handler once per item.
    connect(CheckListBox1, &QListWidget::itemChanged, this, [this] {
        if (!settingFromCode_)
            CheckListBox1ClickCheck();
    });
    connect(Button1, &QPushButton::clicked, this, &TFrmqueryF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmqueryF::Button2Click);
    // Picker changes made by setPickerDates or FormCreate leave the switches alone; only the
    // user's changes mark the table and chart out of date.
    connect(DatePStart, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!settingFromCode_)
            DatePStartChange();
    });
    connect(DatePEnd, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!settingFromCode_)
            DatePEndChange();
    });
    connect(RB1, &QRadioButton::clicked, this, &TFrmqueryF::RB1Click);
    connect(RB2, &QRadioButton::clicked, this, &TFrmqueryF::RB2Click);
    connect(RB3, &QRadioButton::clicked, this, &TFrmqueryF::RB3Click);
    connect(BitData, &QPushButton::clicked, this, &TFrmqueryF::BitDataClick);
    connect(BitDraw, &QPushButton::clicked, this, &TFrmqueryF::BitDrawClick);
    connect(tb_grid, &QAction::triggered, this, &TFrmqueryF::tb_gridClick);
    connect(tb_ZB, &QAction::triggered, this, &TFrmqueryF::tb_ZBClick);
    connect(tb_save, &QAction::triggered, this, &TFrmqueryF::tb_saveClick);
    connect(tb_excel, &QAction::triggered, this, &TFrmqueryF::tb_excelClick);
    connect(ToolButton1, &QAction::triggered, this, &TFrmqueryF::ToolButton1Click);
}

void TFrmqueryF::buildPages() {
    PageControl1 = new QStackedWidget(this);
    PageData = new QWidget(PageControl1);
    PageData->setObjectName(QStringLiteral("data"));
    {
        auto* v = new QVBoxLayout(PageData);
        v->setContentsMargins(0, 0, 0, 0);
        StringGrid1 = new StringGrid(PageData);
        StringGrid1->setRowSelect(true);
        // One block of rows: the deletion takes the rows from the first selected to the
        // last, so a selection with gaps would delete rows the user did not pick.
        StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
        v->addWidget(StringGrid1);
    }
    PageDraw = new QWidget(PageControl1);
    PageDraw->setObjectName(QStringLiteral("draw"));
    {
        auto* v = new QVBoxLayout(PageDraw);
        v->setContentsMargins(0, 0, 0, 0);
        Image1 = new TChartImage(PageDraw);
        v->addWidget(Image1);
        // The read-out labels are children of Image1, and the picture sits at its top left, so
        // move() in Image1MouseMove places them in picture coordinates.
        QFont f = font();
        f.setPixelSize(CurveChart::kSmallFontPx);
        for (QLabel** label : {&LabelValue, &LabelTime}) {
            *label = new QLabel(Image1);
            (*label)->setFont(f);
            (*label)->setStyleSheet(
                QStringLiteral("QLabel { color: red; background: transparent; }"));
            (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
            (*label)->hide();
        }
    }
    PageControl1->addWidget(PageData);
    PageControl1->addWidget(PageDraw);
    connect(Image1, &TChartImage::mouseMoved, this, &TFrmqueryF::Image1MouseMove);
    connect(Image1, &TChartImage::resized, this, [this] {
        // The image fills the page: a new page size gets the chart drawn anew from its data.
        if (chartDrawn_)
            drawpaint();
    });
}

void TFrmqueryF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // FormShow runs on the first show only; later shows of the same window keep the grid and the
    // page as they were left.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFrmqueryF::FormCreate() {
    // Until a tick sets them to the readings' span, both pickers show today.
    const QDateTime now = naive(Clock::now());
    // With the flag set, these two changes do not reach DatePStartChange or DatePEndChange.
    settingFromCode_ = true;
    DatePStart->setDateTime(now);
    DatePEnd->setDateTime(now);
    settingFromCode_ = false;

    ErrorReport::guarded([this] {
        // Each distinct sensor number becomes one unticked item, in the order distinctNumbers
        // returns them.
        const QStringList numbers = SensorQuery::distinctNumbers(db_);
        const SensorQuery::SensorNames names(settings_);
        settingFromCode_ = true;
        for (const QString& number : numbers) {
            // The name stored under the number (trimmed), else the number as stored.
            const QString name = names.nameOf(number.trimmed());
            // The item text is what tickedItems returns later, and SensorQuery::resolve turns it
            // back into a list of sensor numbers.
            auto* item = new QListWidgetItem(name.isEmpty() ? number : name, CheckListBox1);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        settingFromCode_ = false;
    });
    // Cleared again outside the lambda, so the flag is off even when the lambda leaves before its
    // own reset.
    settingFromCode_ = false;
}

void TFrmqueryF::FormShow() {
    PageControl1->setCurrentWidget(PageData);
    StringGrid1->setLayout(kTitles, kWidths);
    // One invalid key per grid row from the start, so deleteRows finds a key for every row before
    // any table is listed.
    rowKeys_.assign(size_t(StringGrid1->gridRowCount()), RowKey{});
    // The actions take the run-wide settings left by earlier openings.
    tb_grid->setChecked(runState().grid);
    tb_ZB->setChecked(runState().readout);
    // No table or chart is shown yet, so these tools stay off until listData or collectAndDraw
    // enables its set; deleting rows stays available.
    for (QAction* a : {tb_grid, tb_ZB, tb_save, tb_excel})
        a->setEnabled(false);
    ToolButton1->setEnabled(true);
}

QString TFrmqueryF::chartFolder() const {
    return programFolder_ + kChartFolder;
}

void TFrmqueryF::setBothSwitches() {
    // A change of ticks or period makes both the listed table and the drawn chart out of date; the
    // next BitDataClick or BitDrawClick then queries anew.
    runState().tableSwitch = true;
    runState().chartSwitch = true;
}

void TFrmqueryF::setTableToolState() {
    tb_grid->setEnabled(false);
    tb_ZB->setEnabled(false);
    tb_save->setEnabled(false);
    // Table page: only export applies; the chart tools stay off.
    tb_excel->setEnabled(true);
}

void TFrmqueryF::setChartToolState() {
    tb_grid->setEnabled(true);
    tb_ZB->setEnabled(true);
    tb_save->setEnabled(true);
    // Chart page: grid, read-out and saving apply, export does not.
    tb_excel->setEnabled(false);
}

QStringList TFrmqueryF::tickedItems() const {
    // Texts of the ticked items in list order; these are display names or numbers, which callers
    // pass through SensorQuery::resolve.
    QStringList out;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            out << CheckListBox1->item(i)->text();
    return out;
}

SensorQuery::Period TFrmqueryF::period() const {
    // Only the picker dates go into the period; the time of day each picker carries is left out.
    return SensorQuery::periodFor(DatePStart->date(), DatePEnd->date());
}

void TFrmqueryF::setPickerDates(const QString& minTime, const QString& maxTime) {
    // A time that StoreTime::parse cannot read leaves its picker as it was.
    const std::optional<QDateTime> lo = StoreTime::parse(minTime);
    const std::optional<QDateTime> hi = StoreTime::parse(maxTime);
    // Each picker takes the date and keeps its time of day.
    settingFromCode_ = true;
    if (lo)
        DatePStart->setDateTime(QDateTime(lo->date(), DatePStart->time(), Qt::UTC));
    if (hi)
        DatePEnd->setDateTime(QDateTime(hi->date(), DatePEnd->time(), Qt::UTC));
    settingFromCode_ = false;
}

void TFrmqueryF::clickCheck(int index, bool checked) {
    // The flag is not set here, so the itemChanged handler runs CheckListBox1ClickCheck as for a
    // user tick; an index out of range does nothing.
    if (QListWidgetItem* item = CheckListBox1->item(index))
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// ---------------------------------------------------------------- selection

void TFrmqueryF::CheckListBox1ClickCheck() {
    // The switches are set before the query, so they stay set even when the guarded part fails.
    setBothSwitches();
    ErrorReport::guarded([this] {
        const SensorQuery::SensorNames names(settings_);
        QStringList numbers;
        // Every number each ticked item resolves to is collected, whereas listData and
        // collectAndDraw take only the first.
        for (const QString& item : tickedItems())
            numbers << SensorQuery::resolve(db_, names, item);
        // No ticked sensor (or none that names a number) spans the whole table.
        if (const auto s = SensorQuery::span(db_, numbers))
            setPickerDates(s->minTime, s->maxTime);
        // Unit fields 1 and 2 take the units SensorQuery::firstUnits finds for these numbers; the
        // temperature unit in Edit3 is left alone.
        const SensorQuery::Units units = SensorQuery::firstUnits(db_, numbers);
        Edit1->setText(units.unit1);
        Edit2->setText(units.unit2);
    });
}

void TFrmqueryF::Button1Click() {
    setBothSwitches();
    // Ticks are set with the flag on, so CheckListBox1ClickCheck does not run once per item; the
    // period is set once below instead.
    settingFromCode_ = true;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
    settingFromCode_ = false;
    ErrorReport::guarded([this] {
        // An empty number list spans the whole table, which covers every listed sensor; the unit
        // fields keep their text.
        if (const auto s = SensorQuery::span(db_, {}))
            setPickerDates(s->minTime, s->maxTime);
    });
}

void TFrmqueryF::Button2Click() {
    setBothSwitches();
    // Unticking leaves the pickers and unit fields as they are.
    settingFromCode_ = true;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
    settingFromCode_ = false;
}

void TFrmqueryF::DatePStartChange() {
    setBothSwitches();
}

void TFrmqueryF::DatePEndChange() {
    setBothSwitches();
}

bool TFrmqueryF::check() {
    // Compares full date-times, time of day included, whereas period() uses only the dates.
    if (DatePStart->dateTime() > DatePEnd->dateTime()) {
        Dialogs::get().error(QStringLiteral("开始时间不能大于结束时间！"), kCaptionError);
        return false;
    }
    // An empty list means no sensor numbers were found when the window was built; this test comes
    // before the tick test so that case gets its own message.
    if (CheckListBox1->count() == 0) {
        Dialogs::get().info(QStringLiteral("没有非测斜仪数据可查询！"), kCaptionInfo);
        return false;
    }
    if (tickedItems().isEmpty()) {
        Dialogs::get().error(QStringLiteral("没有选择任何传感器编号!"), kCaptionError);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- data table

void TFrmqueryF::BitDataClick() {
    ErrorReport::guarded([this] { listData(); });
}

void TFrmqueryF::listData() {
    if (!check())
        return;
    RunState& rs = runState();
    // With the switch off, the table of the last listing is shown again without a query.
    if (rs.tableSwitch) {
        // Cleared before the query, so when nothing is found the old rows are gone and the switch
        // stays set for the next attempt.
        StringGrid1->grid().clearDataRows();
        rowKeys_.assign(size_t(StringGrid1->gridRowCount()), RowKey{});

        const SensorQuery::SensorNames names(settings_);
        QStringList numbers;
        for (const QString& item : tickedItems()) {
            // An item that names no sensor contributes nothing.
            const QStringList resolved = SensorQuery::resolve(db_, names, item);
            if (!resolved.isEmpty())
                numbers << resolved.first();
        }
        const std::vector<SensorQuery::Reading> readings =
            SensorQuery::listReadings(db_, numbers, period());
        if (readings.empty()) {
            Dialogs::get().info(kNoData, kCaptionInfo);
            // Returning here skips clearing the switch and enabling export.
            return;
        }

        QHash<QString, QString> shownAs; // number -> name or number
        QList<QStringList> rows;
        rows.reserve(qsizetype(readings.size()));
        // Index 0 holds an invalid key, so the key of the n-th reading sits at index n, the grid
        // row deleteRows reads it from; row 0 is never deleted.
        std::vector<RowKey> keys(1);
        keys.reserve(readings.size() + 1);
        int index = 0;
        for (const SensorQuery::Reading& r : readings) {
            // displayOf runs once per distinct number; later readings of that number reuse the
            // cached text.
            auto it = shownAs.constFind(r.sensorno);
            if (it == shownAs.constEnd())
                it = shownAs.insert(r.sensorno, names.displayOf(r.sensorno));
            // The first column counts from 1: three readings get 1, 2 and 3.
            rows.append({QString::number(++index), *it, r.meatime, r.sensortype, r.sensorname,
                         r.data1, r.unit1, r.data2, r.unit2, r.temper});
            keys.push_back({r.rowId, r.sensorno, r.meatime, true});
        }
        StringGrid1->grid().setDataRows(rows);
        rowKeys_ = std::move(keys);
    }
    PageControl1->setCurrentWidget(PageData);
    // Cleared after a listing, or when none was needed, so later clicks reuse this table until a
    // choice changes.
    rs.tableSwitch = false;
    setTableToolState();
}

void TFrmqueryF::ToolButton1Click() {
    ErrorReport::guarded([this] { deleteRows(); });
}

void TFrmqueryF::deleteRows() {
    if (!Dialogs::get().ask(QStringLiteral("确认要删除所选择的数据吗？"), QStringLiteral("确认")))
        return;
    // Example: selected rows 0 to 7 in a grid of 5 rows become rows 1 to 4; a selection of only
    // row 0 gives bottom 0 below top 1, and nothing is deleted.
    auto [top, bottom] = StringGrid1->selectedRows();
    top = std::max(top, 1);
    bottom = std::min(bottom, StringGrid1->gridRowCount() - 1);
    if (bottom < top)
        return;
    // Sized to the grid's row count, so every row from top to bottom has a key even if the grid
    // holds more rows than the last listing filled.
    rowKeys_.resize(size_t(StringGrid1->gridRowCount()));
    // One transaction instead of a disk sync per reading; a failure keeps the readings
    // deleted before it, as statements run one by one would.
    Transaction tx(db_);
    try {
        SensorQuery::ReadingDeleter deleter(db_);
        // Each row in the block is deleted from the database while it still has a valid key, then
        // emptied in the grid with its key invalidated, so selecting it again deletes nothing.
        for (int r = top; r <= bottom; ++r) {
            RowKey& key = rowKeys_[size_t(r)];
            if (key.valid)
                deleter.remove(key.rowId, key.number, key.time);
            key = RowKey{};
            StringGrid1->grid().setRowTexts(r, {});
        }
    } catch (const DbError&) {
        tx.commit();
        throw;
    }
    tx.commit();
}

void TFrmqueryF::tb_excelClick() {
    SheetExport e;
    // Every grid row is exported, rows emptied by deleteRows included.
    e.rows.reserve(StringGrid1->gridRowCount());
    for (int r = 0; r < StringGrid1->gridRowCount(); ++r)
        e.rows << StringGrid1->grid().rowTexts(r);
    e.rowOffset = 1;
    e.trimCells = true;
    // Column 1 holds the sensor number by kTitles and gets kSheetTextFormat.
    e.columnFormat.insert(1, kSheetTextFormat);
    e.title = QStringLiteral("非测斜仪数据");
    exportToSpreadsheet(e);
}

// ---------------------------------------------------------------- chart

void TFrmqueryF::RB1Click() {
    // A quantity change makes only the chart out of date; the table lists all quantities at once.
    runState().chartSwitch = true;
}
void TFrmqueryF::RB2Click() {
    runState().chartSwitch = true;
}
void TFrmqueryF::RB3Click() {
    runState().chartSwitch = true;
}

void TFrmqueryF::BitDrawClick() {
    ErrorReport::guarded([this] { collectAndDraw(); });
}

void TFrmqueryF::collectAndDraw() {
    if (!check())
        return;
    RunState& rs = runState();
    // The draw page comes up before the count test below, so a refused drawing still shows the
    // previous chart.
    PageControl1->setCurrentWidget(PageDraw);
    if (rs.chartSwitch) {
        const QStringList items = tickedItems();
        // Ten or more ticked items are refused, and the switch stays set.
        if (items.size() > kMaxCurves) {
            Dialogs::get().info(QStringLiteral("请不要同时选择10个传感器进行作图"), kCaptionInfo);
            return;
        }
        // Data2 is the default, matching RB2; RB1 or RB3 replace it with their own caption and
        // unit field.
        SensorQuery::Quantity quantity = SensorQuery::Quantity::Data2;
        QString caption = RB2->text(), unit = Edit2->text();
        if (RB1->isChecked()) {
            quantity = SensorQuery::Quantity::Data1;
            caption = RB1->text();
            unit = Edit1->text();
        } else if (RB3->isChecked()) {
            quantity = SensorQuery::Quantity::Temperature;
            caption = RB3->text();
            unit = Edit3->text();
        }

        ChartData data;
        // The chart's time range takes the full picker date-times, time of day included, while the
        // curves' readings are selected by period(), by dates only.
        data.begin(ChartTime::fromDateTime(DatePStart->dateTime()),
                   ChartTime::fromDateTime(DatePEnd->dateTime()));
        data.unit = unit;
        const SensorQuery::SensorNames names(settings_);
        const SensorQuery::Period p = period();
        QStringList titleNumbers;
        for (const QString& item : items) {
            const QStringList resolved = SensorQuery::resolve(db_, names, item);
            ChartSeries s;
            if (!resolved.isEmpty()) {
                s.number = resolved.first();
                s.legend = names.displayOf(s.number);
                SensorQuery::Curve c = SensorQuery::curveReadings(db_, s.number, quantity, p);
                s.values = std::move(c.values);
                s.times = std::move(c.times);
                titleNumbers << s.number;
            }
            // An item that names no sensor keeps its place (and colour) without readings.
            data.add(std::move(s));
        }
        // Example: numbers "A1" and "B2" with caption "数据2" give the title "A1,B2传感器数据2曲线图"; items
        // that resolved to nothing add no number.
        data.title =
            titleNumbers.join(u',') + QStringLiteral("传感器") + caption + QStringLiteral("曲线图");
        chart_ = std::move(data);
        // From now on resizing, the grid toggle, the read-out and saving work on chart_.
        chartDrawn_ = true;
        drawpaint();
    }
    rs.chartSwitch = false;
    setChartToolState();
}

void TFrmqueryF::drawpaint() {
    // Drawn at the image widget's current size with the run-wide grid setting; called again after
    // each resize and each grid toggle.
    Image1->setPicture(CurveChart::draw(chart_, Image1->size(), runState().grid));
}

void TFrmqueryF::tb_gridClick() {
    RunState& rs = runState();
    // Flips the run-wide setting, and the action's checked state is set from it so both agree.
    rs.grid = !rs.grid;
    tb_grid->setChecked(rs.grid);
    if (chartDrawn_)
        drawpaint();
}

void TFrmqueryF::tb_ZBClick() {
    RunState& rs = runState();
    rs.readout = !rs.readout;
    tb_ZB->setChecked(rs.readout);
    // Turning the read-out on shows nothing until the next mouse move.
    if (!rs.readout) {
        LabelValue->hide();
        LabelTime->hide();
    }
}

void TFrmqueryF::Image1MouseMove(QPoint pos) {
    if (!runState().readout)
        return;
    std::optional<CurveChart::Readout> r;
    // The read-out uses the picture's size, the size the chart was last drawn at.
    if (chartDrawn_ && !Image1->picture().isNull())
        r = CurveChart::readout(chart_, Image1->picture().size(), pos);
    if (!r) {
        LabelValue->hide();
        LabelTime->hide();
        return;
    }
    LabelValue->setText(r->value);
    LabelTime->setText(r->time);
    LabelValue->adjustSize();
    LabelTime->adjustSize();
    // Example: cursor at x 600, time text 60 pixels wide, picture 640 wide: x 603 plus 60 is 663,
    // past 635, so x becomes 540 and the labels sit left of the cursor.
    const int timeWidth = QFontMetrics(LabelTime->font()).horizontalAdvance(r->time);
    int x = pos.x() + 3;
    if (x + timeWidth > Image1->picture().width() - 5)
        x = pos.x() - timeWidth;
    LabelValue->move(x, pos.y() - 23);
    LabelTime->move(x, pos.y() - 12);
    // An empty value text hides its label while the time label still shows.
    LabelValue->setVisible(!r->value.isEmpty());
    LabelTime->show();
}

void TFrmqueryF::tb_saveClick() {
    ErrorReport::guarded([this] { saveChart(); });
}

void TFrmqueryF::saveChart() {
    const QString folder = chartFolder();
    // The folder is made before the chart test, so it exists even when there is nothing to save.
    if (!QDir().mkpath(folder)) {
        ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(folder));
        return;
    }
    if (!chartDrawn_ || Image1->picture().isNull()) {
        Dialogs::get().info(QStringLiteral("无图片可保存，请检查！"), QStringLiteral("提示"));
        return;
    }
    QString name = Dialogs::get().saveFile(QStringLiteral("保存图片"), folder,
                                           QStringLiteral("位图文件 (*.bmp)"));
    if (name.isEmpty())
        return;
    name += QStringLiteral(".bmp");
    if (!Image1->picture().save(name, "BMP")) {
        ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(name));
        return;
    }
    Dialogs::get().info(QStringLiteral("保存成功！"), kCaptionInfo);
}
