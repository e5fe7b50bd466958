/*
 * Runs the non-inclinometer reading query window: it lists the sensors of table mc as check items,
 * shows the ticked sensors' readings in a grid, and draws their curves from the database through
 * the SensorQuery functions. Each tick, period or quantity change only marks the table and the
 * chart stale in the static RunState. The "数据" and "图形" buttons rebuild the table or chart only
 * when it is stale, and otherwise just switch the page. rowKeys_ runs parallel to the grid's rows
 * so that a deletion can find each reading by identity. The grid, readout and save tools are
 * enabled according to which page was last filled.
 */
#include "sensorquery/SensorQueryWindow.h"

#include "common/Clock.h"
#include "common/NaiveTime.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "store/DbError.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "ui/Captions.h"
#include "ui/ChartPictureView.h"
#include "ui/ChartSave.h"
#include "ui/DatePicker.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"
#include "ui/WindowBehaviour.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kNoData = QStringLiteral("没有任何数据！");
const QString kChartFolder = QStringLiteral("曲线图");
// The most sensors one chart accepts; collectAndDraw refuses a larger tick set before it runs any
// query.
constexpr int kMaxCurves = 9;
// Where a check-list item keeps the sensor number it was made from.
constexpr int kNumberRole = Qt::UserRole;

// Column titles of the readings grid, one per text that fillTable puts in a row. The leading
// spaces are part of the titles as shown.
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
// Pixel widths of the grid columns, in the same order as kTitles (ten entries each).
const QList<int> kWidths = {40, 120, 140, 90, 100, 80, 80, 80, 80, 80};

// Sets the object name and hands the object back, so a widget can be created, named and stored in
// one expression.
template <class T> T* named(T* object, const char* name) {
    object->setObjectName(QLatin1String(name));
    return object;
}

// Gives a DatePicker through its QDateTimeEdit base, which is all the window uses of it.
QDateTimeEdit* makePicker(QWidget* parent, const char* name) {
    return new DatePicker(QLatin1String(name), parent);
}

} // namespace

// One state for the whole program run, shared by every window instance. The grid and readout
// toggles and the stale flags therefore carry over when the window is opened again.
SensorQueryWindow::RunState& SensorQueryWindow::runState() {
    static RunState state;
    return state;
}

SensorQueryWindow::SensorQueryWindow(Database& db, SettingsFile& settings,
                                     const QString& programFolder, QWidget* parent)
    : QDialog(parent), db_(db), settings_(settings), programFolder_(programFolder) {
    // Ensures a trailing slash so that chartFolder() can append the folder name directly, e.g.
    // "D:/prog" becomes "D:/prog/" followed by the chart folder name. An empty folder stays empty,
    // which leaves the chart folder relative.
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
    buildPages();
    layout->addWidget(pages_, 1);

    // The sensor list is filled at construction, before the first show; the grid layout and tool
    // states wait for prepareFirstShow.
    fillSensorList();
    // Enter in the number box or a picker presses no button; the wheel scrolls the lists.
    WindowBehaviour::apply(this);
}

SensorQueryWindow::~SensorQueryWindow() = default;

void SensorQueryWindow::buildTopStrip(QWidget* strip) {
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    periodGroup_ = named(new QGroupBox(QStringLiteral("时间"), strip), "GroupBox1");
    periodGroup_->setFixedWidth(200);
    {
        auto* g = new QGridLayout(periodGroup_);
        g->addWidget(new QLabel(QStringLiteral("开始日期： "), periodGroup_), 0, 0);
        startPicker_ = makePicker(periodGroup_, "DatePStart");
        g->addWidget(startPicker_, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("结束日期： "), periodGroup_), 1, 0);
        endPicker_ = makePicker(periodGroup_, "DatePEnd");
        g->addWidget(endPicker_, 1, 1);
    }
    row->addWidget(periodGroup_);

    sensorGroup_ = named(new QGroupBox(QStringLiteral("选择传感器"), strip), "GroupBox2");
    sensorGroup_->setFixedWidth(424);
    {
        auto* h = new QHBoxLayout(sensorGroup_);
        h->setContentsMargins(4, 2, 4, 4);
        sensorList_ = named(new QListWidget(sensorGroup_), "CheckListBox1");
        // Four columns: the items run down a column and on into the next.
        sensorList_->setFlow(QListView::TopToBottom);
        sensorList_->setWrapping(true);
        sensorList_->setResizeMode(QListView::Adjust);
        sensorList_->setUniformItemSizes(true);
        sensorList_->setGridSize(QSize(82, 18));
        h->addWidget(sensorList_, 1);
        auto* buttons = new QVBoxLayout();
        selectAllButton_ = named(new QPushButton(QStringLiteral("全选"), sensorGroup_), "Button1");
        clearButton_ = named(new QPushButton(QStringLiteral("清除"), sensorGroup_), "Button2");
        for (QPushButton* b : {selectAllButton_, clearButton_}) {
            b->setFixedSize(40, 22);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        h->addLayout(buttons);
    }
    row->addWidget(sensorGroup_);

    quantityGroup_ = named(new QGroupBox(QStringLiteral("作图数据"), strip), "GroupBox3");
    quantityGroup_->setFixedWidth(128);
    {
        auto* g = new QGridLayout(quantityGroup_);
        g->setContentsMargins(6, 2, 6, 4);
        data1Radio_ = named(new QRadioButton(QStringLiteral("数据1"), quantityGroup_), "RB1");
        data2Radio_ = named(new QRadioButton(QStringLiteral("数据2"), quantityGroup_), "RB2");
        temperatureRadio_ = named(new QRadioButton(QStringLiteral("温度"), quantityGroup_), "RB3");
        data1UnitEdit_ = named(new QLineEdit(quantityGroup_), "Edit1");
        data2UnitEdit_ = named(new QLineEdit(quantityGroup_), "Edit2");
        // Only the temperature unit has a fixed default. The two data units are overwritten by
        // onTickChanged from the first reading's units.
        temperatureUnitEdit_ = named(new QLineEdit(QStringLiteral("℃"), quantityGroup_), "Edit3");
        const QList<QPair<QRadioButton*, QLineEdit*>> rows = {
            {data1Radio_, data1UnitEdit_},
            {data2Radio_, data2UnitEdit_},
            {temperatureRadio_, temperatureUnitEdit_}};
        for (int i = 0; i < rows.size(); ++i) {
            g->addWidget(rows[i].first, i, 0);
            rows[i].second->setFixedWidth(44);
            g->addWidget(rows[i].second, i, 1);
        }
        // Data2 is the default quantity. chosenQuantity also falls back to it when neither of the
        // other radios is checked.
        data2Radio_->setChecked(true);
    }
    row->addWidget(quantityGroup_);

    auto* panel = new QWidget(strip);
    {
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        auto* buttons = new QHBoxLayout();
        tableButton_ = named(new QPushButton(QStringLiteral("数据"), panel), "BitData");
        drawButton_ = named(new QPushButton(QStringLiteral("图形"), panel), "BitDraw");
        for (QPushButton* b : {tableButton_, drawButton_}) {
            b->setFixedSize(80, 30);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        v->addLayout(buttons);
        toolBar_ = named(new QToolBar(panel), "ToolBar1");
        toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
        gridAction_ = named(toolBar_->addAction(QStringLiteral("显示网格")), "tb_grid");
        gridAction_->setCheckable(true);
        readoutAction_ = named(toolBar_->addAction(QStringLiteral("显示坐标")), "tb_ZB");
        readoutAction_->setCheckable(true);
        saveChartAction_ = named(toolBar_->addAction(QStringLiteral("保存图片")), "tb_save");
        exportAction_ = named(toolBar_->addAction(QStringLiteral("导出execl")), "tb_excel");
        deleteRowsAction_ = named(toolBar_->addAction(QStringLiteral("删除行")), "ToolButton1");
        v->addWidget(toolBar_);
        v->addStretch(1);
    }
    row->addWidget(panel, 1);

    // itemChanged fires for every tick change that is not under a QSignalBlocker. This includes
    // setTicked, but not the bulk changes of onSelectAll and onClearAll.
    connect(sensorList_, &QListWidget::itemChanged, this, &SensorQueryWindow::onTickChanged);
    connect(selectAllButton_, &QPushButton::clicked, this, &SensorQueryWindow::onSelectAll);
    connect(clearButton_, &QPushButton::clicked, this, &SensorQueryWindow::onClearAll);
    for (QDateTimeEdit* picker : {startPicker_, endPicker_})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, &SensorQueryWindow::onPeriodChanged);
    for (QRadioButton* radio : {data1Radio_, data2Radio_, temperatureRadio_})
        connect(radio, &QRadioButton::clicked, this, &SensorQueryWindow::onQuantityChanged);
    connect(tableButton_, &QPushButton::clicked, this, &SensorQueryWindow::onShowTable);
    connect(drawButton_, &QPushButton::clicked, this, &SensorQueryWindow::onDraw);
    connect(gridAction_, &QAction::triggered, this, &SensorQueryWindow::onToggleGrid);
    connect(readoutAction_, &QAction::triggered, this, &SensorQueryWindow::onToggleReadout);
    connect(saveChartAction_, &QAction::triggered, this, &SensorQueryWindow::onSaveChart);
    connect(exportAction_, &QAction::triggered, this, &SensorQueryWindow::onExport);
    connect(deleteRowsAction_, &QAction::triggered, this, &SensorQueryWindow::onDeleteRows);
}

void SensorQueryWindow::buildPages() {
    pages_ = named(new QStackedWidget(this), "PageControl1");
    tablePage_ = named(new QWidget(pages_), "data");
    {
        auto* v = new QVBoxLayout(tablePage_);
        v->setContentsMargins(0, 0, 0, 0);
        readingsGrid_ = named(new StringGrid(tablePage_), "StringGrid1");
        readingsGrid_->setRowSelect(true);
        // One block of rows: the deletion takes the rows from the first selected to the
        // last, so a selection with gaps would delete rows the user did not pick.
        readingsGrid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
        v->addWidget(readingsGrid_);
    }
    chartPage_ = named(new QWidget(pages_), "draw");
    {
        auto* v = new QVBoxLayout(chartPage_);
        v->setContentsMargins(0, 0, 0, 0);
        chartView_ = named(new ChartPictureView(chartPage_), "Image1");
        // The picture is drawn to the view's size instead of growing the view. The resized handler
        // below redraws the chart to match.
        chartView_->setGrowsToPicture(false);
        v->addWidget(chartView_);
        QFont f = font();
        f.setPixelSize(CurveChart::kSmallFontPx);
        readoutValue_ = named(new QLabel(chartView_), "LabelValue");
        readoutTime_ = named(new QLabel(chartView_), "LabelTime");
        for (QLabel* label : {readoutValue_, readoutTime_}) {
            label->setFont(f);
            label->setStyleSheet(QStringLiteral("QLabel { color: red; background: transparent; }"));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->hide();
        }
    }
    pages_->addWidget(tablePage_);
    pages_->addWidget(chartPage_);
    connect(chartView_, &ChartPictureView::pointerMoved, this,
            &SensorQueryWindow::onChartMouseMove);
    connect(chartView_, &ChartPictureView::resized, this, [this] {
        // The image fills the page: a new page size gets the chart drawn anew from its data.
        if (chartDrawn_)
            redrawChart();
    });
}

// The base show runs first; prepareFirstShow then runs only once per window, not again when the
// window is shown again.
void SensorQueryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        prepareFirstShow();
    }
}

void SensorQueryWindow::fillSensorList() {
    // Until a tick sets them to the readings' span, both pickers show today.
    const QDateTime now = NaiveTime::of(Clock::now());
    {
        // Blocked so that setting today does not reach onPeriodChanged and mark the shared state
        // stale.
        const QSignalBlocker blockStart(startPicker_);
        const QSignalBlocker blockEnd(endPicker_);
        startPicker_->setDateTime(now);
        endPicker_->setDateTime(now);
    }

    // A failing query leaves the list with the items added before the failure; ErrorReport handles
    // the error.
    ErrorReport::guarded([this] {
        const QStringList numbers = SensorQuery::distinctNumbers(db_);
        const SensorQuery::SensorNames names(settings_);
        const QSignalBlocker blockList(sensorList_);
        for (const QString& number : numbers) {
            // The name stored under the number (the lookup trims it), else the number as
            // stored.
            const QString name = names.nameOf(number);
            auto* item = new QListWidgetItem(name.isEmpty() ? number : name, sensorList_);
            // The item stands for this number: a name may be shared by several numbers (a
            // replaced sensor keeps its name), and each item must show its own readings.
            item->setData(kNumberRole, number);
            // No ItemIsEditable flag, so the user can tick items but not rename them.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    });
}

void SensorQueryWindow::prepareFirstShow() {
    pages_->setCurrentWidget(tablePage_);
    readingsGrid_->setLayout(kTitles, kWidths);
    // One empty key per grid row, so a deletion before any table is filled removes nothing from
    // the database.
    rowKeys_.assign(size_t(readingsGrid_->gridRowCount()), RowKey{});
    gridAction_->setChecked(runState().showGrid);
    readoutAction_->setChecked(runState().showReadout);
    setToolState(Shown::Nothing);
}

QString SensorQueryWindow::chartFolder() const {
    return programFolder_ + kChartFolder;
}

void SensorQueryWindow::markTableAndChartStale() {
    runState().tableStale = true;
    runState().chartStale = true;
}

// Delete stays enabled on every page; deleteSelectedRows works from the grid's current selection
// and skips rows without a valid key.
void SensorQueryWindow::setToolState(Shown shown) {
    const bool chart = shown == Shown::Chart;
    gridAction_->setEnabled(chart);
    readoutAction_->setEnabled(chart);
    saveChartAction_->setEnabled(chart);
    exportAction_->setEnabled(shown == Shown::Table);
    deleteRowsAction_->setEnabled(true);
}

// Returns the numbers kept under kNumberRole, not the item texts, so two items that share a name
// still yield two different numbers.
QStringList SensorQueryWindow::tickedNumbers() const {
    QStringList out;
    for (int i = 0; i < sensorList_->count(); ++i)
        if (sensorList_->item(i)->checkState() == Qt::Checked)
            out << sensorList_->item(i)->data(kNumberRole).toString();
    return out;
}

// Only the picker dates count here; their times of day do not affect the period given to the
// queries.
SensorQuery::Period SensorQueryWindow::period() const {
    return StoreTime::dayPeriod(startPicker_->date(), endPicker_->date());
}

void SensorQueryWindow::setPickerDates(const QString& minTime, const QString& maxTime) {
    const std::optional<QDateTime> lo = StoreTime::parse(minTime);
    const std::optional<QDateTime> hi = StoreTime::parse(maxTime);
    // Each picker takes the date and keeps its time of day.
    const QSignalBlocker blockStart(startPicker_);
    const QSignalBlocker blockEnd(endPicker_);
    // A bound that StoreTime::parse rejects leaves its picker unchanged.
    if (lo)
        startPicker_->setDateTime(QDateTime(lo->date(), startPicker_->time(), Qt::UTC));
    if (hi)
        endPicker_->setDateTime(QDateTime(hi->date(), endPicker_->time(), Qt::UTC));
}

void SensorQueryWindow::setTicked(int index, bool ticked) {
    // An index outside the list gives a null item, and nothing happens. The tick is not blocked,
    // so onTickChanged runs.
    if (QListWidgetItem* item = sensorList_->item(index))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// ---------------------------------------------------------------- selection

void SensorQueryWindow::onTickChanged() {
    // Marked stale before the queries, so the table and chart are rebuilt even if a query then
    // fails.
    markTableAndChartStale();
    ErrorReport::guarded([this] {
        const QStringList numbers = tickedNumbers();
        // No ticked sensor spans the whole table.
        if (const auto s = SensorQuery::span(db_, numbers))
            setPickerDates(s->minTime, s->maxTime);
        // Replaces both unit boxes even when no reading has units; the boxes then become empty.
        const SensorQuery::Units units = SensorQuery::firstUnits(db_, numbers);
        data1UnitEdit_->setText(units.unit1);
        data2UnitEdit_->setText(units.unit2);
    });
}

void SensorQueryWindow::onSelectAll() {
    markTableAndChartStale();
    {
        const QSignalBlocker blockList(sensorList_);
        for (int i = 0; i < sensorList_->count(); ++i)
            sensorList_->item(i)->setCheckState(Qt::Checked);
    }
    ErrorReport::guarded([this] {
        // An empty list asks for the span of the whole table, the same as with every number
        // ticked, without passing all the numbers. The unit boxes are not updated here.
        if (const auto s = SensorQuery::span(db_, {}))
            setPickerDates(s->minTime, s->maxTime);
    });
}

void SensorQueryWindow::onClearAll() {
    markTableAndChartStale();
    // The pickers and unit boxes keep the values of the last tick set.
    const QSignalBlocker blockList(sensorList_);
    for (int i = 0; i < sensorList_->count(); ++i)
        sensorList_->item(i)->setCheckState(Qt::Unchecked);
}

void SensorQueryWindow::onPeriodChanged() {
    markTableAndChartStale();
}

bool SensorQueryWindow::validateChoices() {
    // Compares full date and time, so equal dates with a later start time of day also fail.
    if (startPicker_->dateTime() > endPicker_->dateTime()) {
        Dialogs::get().error(QStringLiteral("开始时间不能大于结束时间！"), Caption::kError);
        return false;
    }
    // Checked before the tick test, so an empty list gets the information message rather than the
    // error.
    if (sensorList_->count() == 0) {
        Dialogs::get().info(QStringLiteral("没有非测斜仪数据可查询！"), Caption::kInfo);
        return false;
    }
    if (tickedNumbers().isEmpty()) {
        Dialogs::get().error(QStringLiteral("没有选择任何传感器编号!"), Caption::kError);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- data table

void SensorQueryWindow::onShowTable() {
    ErrorReport::guarded([this] { fillTable(); });
}

void SensorQueryWindow::fillTable() {
    if (!validateChoices())
        return;
    RunState& rs = runState();
    if (rs.tableStale) {
        // The grid is cleared before the query; when the query finds nothing, the grid stays empty
        // and tableStale stays true.
        readingsGrid_->grid().clearDataRows();
        rowKeys_.assign(size_t(readingsGrid_->gridRowCount()), RowKey{});

        const SensorQuery::SensorNames names(settings_);
        const std::vector<SensorQuery::Reading> readings =
            SensorQuery::listReadings(db_, tickedNumbers(), period());
        if (readings.empty()) {
            Dialogs::get().info(kNoData, Caption::kInfo);
            return;
        }

        // Caches each number's display text, so the name lookup runs once per sensor rather than
        // once per reading.
        QHash<QString, QString> shownAs; // number -> name or number
        QList<QStringList> rows;
        rows.reserve(qsizetype(readings.size()));
        // Slot 0 is the title row, so key i belongs to grid row i. For example, the third reading
        // sits in row 3 with key index 3.
        std::vector<RowKey> keys(1);
        keys.reserve(readings.size() + 1);
        int index = 0;
        for (const SensorQuery::Reading& r : readings) {
            auto it = shownAs.constFind(r.sensorno);
            if (it == shownAs.constEnd())
                it = shownAs.insert(r.sensorno, names.displayOf(r.sensorno));
            rows.append({QString::number(++index), *it, r.meatime, r.sensortype, r.sensorname,
                         r.data1, r.unit1, r.data2, r.unit2, r.temper});
            keys.push_back({r.rowId, r.sensorno, r.meatime, true});
        }
        readingsGrid_->grid().setDataRows(rows);
        rowKeys_ = std::move(keys);
    }
    // Without stale data this only switches back to the page already filled.
    pages_->setCurrentWidget(tablePage_);
    rs.tableStale = false;
    setToolState(Shown::Table);
}

void SensorQueryWindow::onDeleteRows() {
    ErrorReport::guarded([this] { deleteSelectedRows(); });
}

void SensorQueryWindow::deleteSelectedRows() {
    if (!Dialogs::get().ask(QStringLiteral("确认要删除所选择的数据吗？"), QStringLiteral("确认")))
        return;
    auto [top, bottom] = readingsGrid_->selectedRows();
    // Row 0 is the title row and is never deleted. The bottom is clamped to the last grid row.
    top = std::max(top, 1);
    bottom = std::min(bottom, readingsGrid_->gridRowCount() - 1);
    if (bottom < top)
        return;
    // Makes every clamped row index valid in rowKeys_, even if the key list and the grid row count
    // differ.
    rowKeys_.resize(size_t(readingsGrid_->gridRowCount()));
    // One transaction instead of a disk sync per reading; a failure keeps the readings
    // deleted before it, as statements run one by one would.
    Transaction tx(db_);
    try {
        SensorQuery::ReadingDeleter deleter(db_);
        // Rows are blanked rather than removed, so the remaining rows keep their indexes and stay
        // matched to their keys.
        for (int r = top; r <= bottom; ++r) {
            RowKey& key = rowKeys_[size_t(r)];
            if (key.valid)
                deleter.remove(key.rowId, key.number, key.time);
            // The key is cleared, so deleting the same row again does not touch the database. A
            // false result from remove, for a reading already gone, is ignored.
            key = RowKey{};
            readingsGrid_->grid().setRowTexts(r, {});
        }
    } catch (const DbError&) {
        // Commits the readings deleted before the failure and then passes the error on to
        // ErrorReport.
        tx.commit();
        throw;
    }
    tx.commit();
}

void SensorQueryWindow::onExport() {
    SheetExport e;
    e.rows.reserve(readingsGrid_->gridRowCount());
    // Row 0, the titles, is exported together with the data rows, including any blanked rows.
    for (int r = 0; r < readingsGrid_->gridRowCount(); ++r)
        e.rows << readingsGrid_->grid().rowTexts(r);
    e.rowOffset = 1;
    e.trimCells = true;
    // Column 1, which holds the sensor name or number, gets kSheetTextFormat.
    e.columnFormat.insert(1, kSheetTextFormat);
    e.title = QStringLiteral("非测斜仪数据");
    exportToSpreadsheet(e);
}

// ---------------------------------------------------------------- chart

void SensorQueryWindow::onQuantityChanged() {
    runState().chartStale = true;
}

void SensorQueryWindow::onDraw() {
    ErrorReport::guarded([this] { collectAndDraw(); });
}

// Each choice gives the query column, the radio text used in the chart title, and the unit text
// from the matching box.
SensorQueryWindow::QuantityChoice SensorQueryWindow::chosenQuantity() const {
    if (data1Radio_->isChecked())
        return {SensorQuery::Quantity::Data1, data1Radio_->text(), data1UnitEdit_->text()};
    if (temperatureRadio_->isChecked())
        return {SensorQuery::Quantity::Temperature, temperatureRadio_->text(),
                temperatureUnitEdit_->text()};
    return {SensorQuery::Quantity::Data2, data2Radio_->text(), data2UnitEdit_->text()};
}

void SensorQueryWindow::collectAndDraw() {
    if (!validateChoices())
        return;
    RunState& rs = runState();
    // The chart page is shown before the checks, so a refused sensor count still leaves the chart
    // page showing.
    pages_->setCurrentWidget(chartPage_);
    if (rs.chartStale) {
        const QStringList numbers = tickedNumbers();
        if (numbers.size() > kMaxCurves) {
            Dialogs::get().info(QStringLiteral("请不要同时选择10个传感器进行作图"), Caption::kInfo);
            return;
        }
        const QuantityChoice chosen = chosenQuantity();

        ChartData data;
        // The chart's time range uses the pickers' full date and time, while the curves come from
        // the day-based period.
        data.begin(ChartTime::fromDateTime(startPicker_->dateTime()),
                   ChartTime::fromDateTime(endPicker_->dateTime()));
        data.unit = chosen.unit;
        const SensorQuery::SensorNames names(settings_);
        const SensorQuery::Period p = period();
        std::vector<SensorQuery::Curve> curves =
            SensorQuery::curveReadings(db_, numbers, chosen.quantity, p);
        // curveReadings returns one curve per number in the same order, so curve i belongs to
        // numbers[i].
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            const QString& number = numbers[i];
            ChartSeries s;
            s.number = number;
            s.legend = names.displayOf(number);
            SensorQuery::Curve& c = curves[size_t(i)];
            s.values = std::move(c.values);
            s.times = std::move(c.times);
            // A sensor without readings in the period keeps its place (and colour).
            data.add(std::move(s));
        }
        // Lists the ticked numbers separated by commas (e.g. "12,15"), then the chosen quantity's
        // caption.
        data.title = numbers.join(u',') + QStringLiteral("传感器") + chosen.caption +
                     QStringLiteral("曲线图");
        // chart_ keeps the data, so resizing and grid toggling redraw it without querying again.
        chart_ = std::move(data);
        chartDrawn_ = true;
        redrawChart();
    }
    rs.chartStale = false;
    setToolState(Shown::Chart);
}

void SensorQueryWindow::redrawChart() {
    // The picture is drawn to the view's current size with the shared grid setting.
    chartView_->setPicture(CurveChart::draw(chart_, chartView_->size(), runState().showGrid));
}

void SensorQueryWindow::onToggleGrid() {
    RunState& rs = runState();
    // Flips the shared state and syncs the check mark. Using the state rather than the action's
    // check keeps every window consistent.
    rs.showGrid = !rs.showGrid;
    gridAction_->setChecked(rs.showGrid);
    if (chartDrawn_)
        redrawChart();
}

void SensorQueryWindow::onToggleReadout() {
    RunState& rs = runState();
    rs.showReadout = !rs.showReadout;
    readoutAction_->setChecked(rs.showReadout);
    // Turning the readout on shows nothing until the next pointer move over the chart.
    if (!rs.showReadout) {
        readoutValue_->hide();
        readoutTime_->hide();
    }
}

void SensorQueryWindow::onChartMouseMove(QPoint pos) {
    if (!runState().showReadout)
        return;
    std::optional<CurveChart::Readout> r;
    // Positions are read against the picture's own size, the same size it was drawn to.
    if (chartDrawn_ && !chartView_->picture().isNull())
        r = CurveChart::readout(chart_, chartView_->picture().size(), pos);
    if (!r) {
        readoutValue_->hide();
        readoutTime_->hide();
        return;
    }
    readoutValue_->setText(r->value);
    readoutTime_->setText(r->time);
    readoutValue_->adjustSize();
    readoutTime_->adjustSize();
    const int timeWidth = QFontMetrics(readoutTime_->font()).horizontalAdvance(r->time);
    int x = pos.x() + 3;
    // Flips the labels to the left of the pointer when the time text would pass 5 pixels from the
    // picture's right edge. For example, with the pointer at x 600, a text width of 120 and a
    // picture width of 700, 603+120 = 723 > 695, so x becomes 480.
    if (x + timeWidth > chartView_->picture().width() - 5)
        x = pos.x() - timeWidth;
    // The value label sits 23 pixels above the pointer and the time label 12 above, so the value
    // is shown over the time.
    readoutValue_->move(x, pos.y() - 23);
    readoutTime_->move(x, pos.y() - 12);
    // An empty value hides only its label; the time label still shows.
    readoutValue_->setVisible(!r->value.isEmpty());
    readoutTime_->show();
}

void SensorQueryWindow::onSaveChart() {
    ErrorReport::guarded([this] { saveChart(); });
}

void SensorQueryWindow::saveChart() {
    const QString folder = chartFolder();
    // The folder is created before the chart check, so it can exist even when there is no picture
    // to save.
    if (!ChartSave::makeFolder(folder))
        return;
    if (!chartDrawn_ || chartView_->picture().isNull()) {
        Dialogs::get().info(QStringLiteral("无图片可保存，请检查！"), Caption::kNotice);
        return;
    }
    ChartSave::save(chartView_->picture(), folder, QStringLiteral("保存成功！"), Caption::kInfo);
}
