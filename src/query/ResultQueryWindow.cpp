#include "query/ResultQueryWindow.h"

#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "query/ProfileChartView.h"
#include "store/DbError.h"
#include "store/StoreTime.h"
#include "store/Transaction.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kCaptionError = QStringLiteral("错误提示");
const QString kCaptionInfo = QStringLiteral("提示信息");
const QString kCaptionNotice = QStringLiteral("提示");
const QString kChooseHole = QStringLiteral("请选择一个测孔!");
const QString kChangeZero = QStringLiteral("更改零值");
const QString kConfirmZero = QStringLiteral("确定");
const QString kChartFolder = QStringLiteral("曲线图");

const QStringList kResultTitles = {
    QStringLiteral("序号"),      QStringLiteral("测孔名称"),    QStringLiteral("0测点编号"),
    QStringLiteral("0测量时间"), QStringLiteral("180测点编号"), QStringLiteral("180测量时间"),
    QStringLiteral("孔深(m)"),   QStringLiteral("深度(m)"),     QStringLiteral("X差/2"),
    QStringLiteral("Y差/2"),     QStringLiteral("X累积"),       QStringLiteral("Y累积")};
const QList<int> kResultWidths = {25, 55, 60, 105, 60, 105, 45, 45, 45, 45, 45, 45};
const QStringList kRelativeTitles = {
    QStringLiteral("序号"),      QStringLiteral("测孔名称"),    QStringLiteral("0测点编号"),
    QStringLiteral("0测量时间"), QStringLiteral("180测点编号"), QStringLiteral("180测量时间"),
    QStringLiteral("孔深(m)"),   QStringLiteral("深度(m)"),     QStringLiteral("相对X差/2"),
    QStringLiteral("相对Y差/2"), QStringLiteral("X相对差累积"), QStringLiteral("Y相对差累积")};
const QList<int> kRelativeWidths = {25, 55, 60, 105, 60, 105, 45, 45, 60, 60, 80, 80};
const QStringList kRawTitles = {QStringLiteral("序号"),       QStringLiteral("     测孔名称"),
                                QStringLiteral("  测点编号"), QStringLiteral("       测量时间"),
                                QStringLiteral("  孔深(m)"),  QStringLiteral("  深度(m)"),
                                QStringLiteral("   X方向"),   QStringLiteral("   Y方向")};
const QList<int> kRawWidths = {40, 130, 80, 140, 65, 65, 80, 80};

constexpr int kResultColumns = 12;
constexpr int kRawColumns = 8;

// The pickers carry date and time fields as they are, in UTC so that no time zone rule
// shifts a time that the local clock skips.
QDateTime naive(const QDateTime& dt) {
    return QDateTime(dt.date(), dt.time(), Qt::UTC);
}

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

QString key(const QString& number0, const QString& time0) {
    return number0 + QChar(0x1f) + time0;
}

bool blankRow(const QStringList& cells) {
    return std::all_of(cells.cbegin(), cells.cend(),
                       [](const QString& c) { return Text::isBlankText(c); });
}

// Paints the cells of a results row in the colour of its survey, on white, with the text 5
// pixels in from the cell's top left; other cells are drawn normally.
class SurveyRowDelegate : public QStyledItemDelegate {
public:
    SurveyRowDelegate(const ResultQueryWindow& window, QObject* parent)
        : QStyledItemDelegate(parent), window_(window) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const std::optional<QColor> colour =
            index.column() >= 1 ? window_.rowColour(index.row() + 1) : std::nullopt;
        if (!colour) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        painter->save();
        // A selected row stays recognisable for "删除行".
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? option.palette.highlight().color().lighter(170)
                                                : QColor(Qt::white));
        painter->setPen(*colour);
        painter->setFont(option.font);
        const QRect text = option.rect.adjusted(5, 5, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }

private:
    const ResultQueryWindow& window_;
};

} // namespace

ResultQueryWindow::ResultQueryWindow(const QString& programFolder, SettingsFile& settings,
                                     QWidget* parent)
    : QDialog(parent), settings_(settings), programFolder_(programFolder) {
    if (!programFolder_.isEmpty() && !programFolder_.endsWith(u'/'))
        programFolder_ += u'/';
    setObjectName(QStringLiteral("TFrmQuery"));
    setWindowTitle(QStringLiteral("测斜数据查询"));
    resize(1041, 737);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu();
    layout->setMenuBar(findChild<QMenuBar*>());
    auto* band = new QWidget(this);
    band->setFixedHeight(136);
    buildBand(band);
    layout->addWidget(band);
    buildPages();
    layout->addWidget(pages_, 1);

    // Until data sets them, the pickers show the current date and time.
    const QDateTime now = naive(Clock::now());
    for (QDateTimeEdit* p : {startPicker_, endPicker_, zeroDatePicker_})
        setPickerFromCode(p, now);

    if (!db_.open(programFolder_))
        ErrorReport::show(db_.notOpenText());
    else
        ErrorReport::guarded([this] { ResultQuery::usePrivateWorkingTable(db_); });
    holeLabel_->setText(QStringLiteral("测孔名称"));
}

ResultQueryWindow::~ResultQueryWindow() = default;

void ResultQueryWindow::buildMenu() {
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("【操作】"));
    coordinatesMenu_ = menu->addAction(QStringLiteral("显示坐标"));
    coordinatesMenu_->setObjectName(QStringLiteral("N2"));
    coordinatesMenu_->setCheckable(true);
    saveChartMenu_ = menu->addAction(QStringLiteral("保存图形"));
    saveChartMenu_->setObjectName(QStringLiteral("N_SaveP"));
    printChartMenu_ = menu->addAction(QStringLiteral("打印图形"));
    printChartMenu_->setObjectName(QStringLiteral("N_PrintP"));
    connect(coordinatesMenu_, &QAction::triggered, this,
            &ResultQueryWindow::onToggleCoordinatesMenu);
    connect(saveChartMenu_, &QAction::triggered, this, &ResultQueryWindow::onSaveChartFromMenu);
    connect(printChartMenu_, &QAction::triggered, this, &ResultQueryWindow::onPrintChart);
}

void ResultQueryWindow::buildBand(QWidget* band) {
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);

    auto* queryGroup = new QGroupBox(QStringLiteral("查询参数"), band);
    queryGroup->setFixedWidth(250);
    {
        auto* g = new QGridLayout(queryGroup);
        g->addWidget(new QLabel(QStringLiteral("开始时间："), queryGroup), 0, 0);
        startPicker_ = makePicker(queryGroup, QStringLiteral("DatePStart"));
        g->addWidget(startPicker_, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("结束时间："), queryGroup), 1, 0);
        endPicker_ = makePicker(queryGroup, QStringLiteral("DatePEnd"));
        g->addWidget(endPicker_, 1, 1);
        holeLabel_ = new QLabel(queryGroup);
        holeLabel_->setObjectName(QStringLiteral("Label1"));
        g->addWidget(holeLabel_, 2, 0);
        holeBox_ = new QComboBox(queryGroup);
        holeBox_->setObjectName(QStringLiteral("ComboBox1"));
        holeBox_->setEditable(true);
        holeBox_->setInsertPolicy(QComboBox::NoInsert);
        g->addWidget(holeBox_, 2, 1);
    }
    row->addWidget(queryGroup);

    auto* zeroGroup = new QGroupBox(QStringLiteral("查看参照偏移量"), band);
    zeroGroup->setFixedWidth(330);
    {
        auto* g = new QGridLayout(zeroGroup);
        g->addWidget(new QLabel(QStringLiteral("零值时刻："), zeroGroup), 0, 0);
        zeroDatePicker_ = makePicker(zeroGroup, QStringLiteral("DateTimePicker1"));
        zeroDatePicker_->setEnabled(false);
        g->addWidget(zeroDatePicker_, 0, 1);
        zeroTimeBox_ = new QComboBox(zeroGroup);
        zeroTimeBox_->setObjectName(QStringLiteral("ComboBox2"));
        zeroTimeBox_->setEditable(true);
        zeroTimeBox_->setInsertPolicy(QComboBox::NoInsert);
        zeroTimeBox_->setEnabled(false);
        g->addWidget(zeroTimeBox_, 0, 2);
        changeZeroButton_ = makeButton(kChangeZero, QStringLiteral("Button3"), zeroGroup);
        g->addWidget(changeZeroButton_, 1, 0);
        relativeButton_ =
            makeButton(QStringLiteral("相对偏移量"), QStringLiteral("BitBtn2"), zeroGroup);
        g->addWidget(relativeButton_, 1, 1);
        relativeChartButton_ =
            makeButton(QStringLiteral("偏移量图形"), QStringLiteral("Button2"), zeroGroup);
        g->addWidget(relativeChartButton_, 1, 2);
    }
    row->addWidget(zeroGroup);

    auto* actionGroup = new QGroupBox(band);
    {
        auto* v = new QVBoxLayout(actionGroup);
        auto* buttons = new QHBoxLayout();
        rawButton_ = makeButton(QStringLiteral("原始数据"), QStringLiteral("BitBtn4"), actionGroup);
        queryButton_ =
            makeButton(QStringLiteral("处理数据"), QStringLiteral("BitBtn1"), actionGroup);
        chartButton_ = makeButton(QStringLiteral("图形"), QStringLiteral("BitBtn3"), actionGroup);
        for (QPushButton* b : {rawButton_, queryButton_, chartButton_}) {
            b->setFixedSize(90, 30);
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        v->addLayout(buttons);
        auto* tools = new QToolBar(actionGroup);
        tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->setContextMenuPolicy(Qt::PreventContextMenu);
        const auto add = [tools](const QString& text, const QString& name) {
            QAction* a = tools->addAction(text);
            a->setObjectName(name);
            return a;
        };
        coordinatesTool_ = add(QStringLiteral("显示坐标"), QStringLiteral("tb_xzb"));
        coordinatesTool_->setCheckable(true);
        saveChartTool_ = add(QStringLiteral("保存图片"), QStringLiteral("tb_xsave"));
        exportTool_ = add(QStringLiteral("导出EXCEL"), QStringLiteral("tb_xexcel"));
        saveAmendmentsTool_ = add(QStringLiteral("保存修改"), QStringLiteral("tb_csavedata"));
        deleteRowsTool_ = add(QStringLiteral("删除行"), QStringLiteral("ToolButton1"));
        v->addWidget(tools);
        v->addStretch(1);
    }
    row->addWidget(actionGroup, 1);

    connect(holeBox_, &QComboBox::currentTextChanged, this,
            [this](const QString& text) { onHoleChanged(text); });
    connect(zeroDatePicker_, &QDateTimeEdit::dateChanged, this, [this] {
        if (zeroDatePicker_->isEnabled())
            onZeroDatePicked();
    });
    connect(changeZeroButton_, &QPushButton::clicked, this, &ResultQueryWindow::onChangeZero);
    connect(relativeButton_, &QPushButton::clicked, this, &ResultQueryWindow::onRelative);
    connect(relativeChartButton_, &QPushButton::clicked, this, &ResultQueryWindow::onRelativeChart);
    connect(rawButton_, &QPushButton::clicked, this, &ResultQueryWindow::onRawData);
    connect(queryButton_, &QPushButton::clicked, this, &ResultQueryWindow::onQuery);
    connect(chartButton_, &QPushButton::clicked, this, &ResultQueryWindow::onChart);
    connect(coordinatesTool_, &QAction::triggered, this,
            &ResultQueryWindow::onToggleCoordinatesTool);
    connect(saveChartTool_, &QAction::triggered, this, &ResultQueryWindow::onSaveChartToFolder);
    connect(exportTool_, &QAction::triggered, this, &ResultQueryWindow::onExport);
    connect(saveAmendmentsTool_, &QAction::triggered, this, &ResultQueryWindow::onSaveAmendments);
    connect(deleteRowsTool_, &QAction::triggered, this, &ResultQueryWindow::onDeleteRows);
}

void ResultQueryWindow::buildPages() {
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("Notebook1"));
    dataPage_ = new QWidget(pages_);
    dataPage_->setObjectName(QStringLiteral("data"));
    {
        auto* v = new QVBoxLayout(dataPage_);
        v->setContentsMargins(0, 0, 0, 0);
        grid_ = new StringGrid(dataPage_);
        grid_->setObjectName(QStringLiteral("StringGrid2"));
        grid_->setRowSelect(true);
        // One block of rows: the deletion takes the rows from the first selected to the last.
        grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
        QFont f = grid_->font();
        f.setPixelSize(11);
        grid_->setFont(f);
        grid_->setItemDelegate(new SurveyRowDelegate(*this, grid_));
        v->addWidget(grid_);
    }
    chartPage_ = new QWidget(pages_);
    chartPage_->setObjectName(QStringLiteral("cure"));
    {
        auto* v = new QVBoxLayout(chartPage_);
        v->setContentsMargins(0, 0, 0, 0);
        // A legend of more than one row makes the picture taller than the page: it scrolls.
        // The scroll bar is always there, so the picture's width never changes with it.
        chartScroll_ = new QScrollArea(chartPage_);
        chartScroll_->setFrameShape(QFrame::NoFrame);
        chartScroll_->setWidgetResizable(true);
        chartScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        chartScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        chartView_ = new ProfileChartView(chartScroll_);
        chartView_->setObjectName(QStringLiteral("Image1"));
        chartScroll_->setWidget(chartView_);
        v->addWidget(chartScroll_);
        readoutLabel_ = new QLabel(chartView_);
        readoutLabel_->setObjectName(QStringLiteral("Label4"));
        readoutLabel_->setStyleSheet(
            QStringLiteral("QLabel { color: red; background: transparent; }"));
        readoutLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        readoutLabel_->hide();
    }
    pages_->addWidget(dataPage_);
    pages_->addWidget(chartPage_);
    connect(chartView_, &ProfileChartView::pointerMoved, this, &ResultQueryWindow::onChartPointer);
}

void ResultQueryWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        firstShow();
    }
}

void ResultQueryWindow::firstShow() {
    // The chart geometry is fixed now, from the size the chart page has when the window
    // first appears; later resizing does not move the panels.
    if (QLayout* l = layout())
        l->activate();
    pictureSize_ = pages_->size();
    pictureSize_.rwidth() -= chartScroll_->verticalScrollBar()->sizeHint().width();
    if (pictureSize_.width() < 100 || pictureSize_.height() < 150)
        pictureSize_ =
            QSize(std::max(pictureSize_.width(), 100), std::max(pictureSize_.height(), 150));
    QImage blank(pictureSize_, QImage::Format_RGB32);
    blank.fill(Qt::white);
    chartView_->setPicture(blank);
    pages_->setCurrentWidget(dataPage_);

    ErrorReport::guarded([this] {
        const QStringList holes = ResultQuery::holeNames(db_);
        {
            const QSignalBlocker quiet(holeBox_);
            holeBox_->addItems(holes);
            // Filling the list chooses nothing: the hole box stays empty.
            holeBox_->setCurrentIndex(-1);
            holeBox_->setEditText(QString());
        }
        if (const auto s = ResultQuery::span(db_)) {
            setPickerFromCode(startPicker_, ResultQuery::roundToDay(s->first));
            setPickerFromCode(endPicker_, ResultQuery::roundToDay(s->last));
        }
    });
}

const QImage& ResultQueryWindow::chartPicture() const {
    return chartView_->picture();
}

QString ResultQueryWindow::chartFolder() const {
    return programFolder_ + kChartFolder;
}

void ResultQueryWindow::setPickerFromCode(QDateTimeEdit* picker, const QDateTime& value) {
    const QSignalBlocker quiet(picker);
    picker->setDateTime(naive(value));
}

void ResultQueryWindow::setAmendmentTools(bool enabled) {
    saveAmendmentsTool_->setEnabled(enabled);
    deleteRowsTool_->setEnabled(enabled);
}

// ---------------------------------------------------------------- hole and zero survey

void ResultQueryWindow::onHoleChanged(const QString& text) {
    ErrorReport::guarded([&] {
        const QString hole = Text::trimmed(text);
        if (!hole.isEmpty()) {
            if (const auto zero = ResultQuery::zeroSetting(settings_, hole)) {
                const std::optional<QDateTime> date = StoreTime::parse(zero->date);
                setPickerFromCode(zeroDatePicker_, date ? *date : Clock::now());
                const QSignalBlocker quiet(zeroTimeBox_);
                zeroTimeBox_->setEditText(zero->time);
            }
        }
        // A hole without results leaves the period as it is.
        if (const auto s = ResultQuery::span(db_, hole)) {
            setPickerFromCode(startPicker_, ResultQuery::roundToDay(s->first.addDays(-1)));
            setPickerFromCode(endPicker_, ResultQuery::roundToDay(s->last));
        }
    });
}

void ResultQueryWindow::onChangeZero() {
    if (Text::isBlankText(holeBox_->currentText())) {
        Dialogs::get().info(kChooseHole, kCaptionInfo);
        return;
    }
    if (!editingZero_) {
        editingZero_ = true;
        changeZeroButton_->setText(kConfirmZero);
        zeroDatePicker_->setEnabled(true);
        return;
    }
    const QString value =
        ResultQuery::zeroSettingValue(zeroDatePicker_->date(), zeroTimeBox_->currentText());
    if (!settings_.writeString(ResultQuery::kZeroSection, holeBox_->currentText(), value)) {
        ErrorReport::show(settings_.lastError());
        return;
    }
    editingZero_ = false;
    changeZeroButton_->setText(kChangeZero);
    zeroDatePicker_->setEnabled(false);
    zeroTimeBox_->setEnabled(false);
}

void ResultQueryWindow::onZeroDatePicked() {
    {
        const QSignalBlocker quiet(zeroTimeBox_);
        zeroTimeBox_->clear();
        zeroTimeBox_->setEditText(QString());
    }
    zeroTimeBox_->setEnabled(true);
    ErrorReport::guarded([this] {
        const QString hole = holeBox_->currentText();
        const QStringList times = ResultQuery::surveyTimesOfDay(db_, hole, zeroDatePicker_->date());
        if (times.isEmpty()) {
            Dialogs::get().info(QStringLiteral("测孔名为：") + hole +
                                    QStringLiteral(" 在此日期里没有数据！"),
                                kCaptionInfo);
            return;
        }
        const QSignalBlocker quiet(zeroTimeBox_);
        zeroTimeBox_->addItems(times);
        // The times are offered; which one counts is the user's choice.
        zeroTimeBox_->setCurrentIndex(-1);
        zeroTimeBox_->setEditText(QString());
    });
}

// ---------------------------------------------------------------- results and relative view

bool ResultQueryWindow::queryInputsValid() {
    if (startPicker_->dateTime() >= endPicker_->dateTime()) {
        Dialogs::get().error(QStringLiteral("开始时间不能大于或等于结束时间！"), kCaptionError);
        return false;
    }
    if (Text::isBlankText(holeBox_->currentText())) {
        Dialogs::get().info(kChooseHole, kCaptionInfo);
        return false;
    }
    return true;
}

void ResultQueryWindow::onQuery() {
    ErrorReport::guarded([this] { runQuery(); });
}

void ResultQueryWindow::onChart() {
    ErrorReport::guarded([this] { runQuery(); });
    pages_->setCurrentWidget(chartPage_);
    showReverseBoxes();
}

void ResultQueryWindow::onRelative() {
    ErrorReport::guarded([this] { runRelative(); });
}

void ResultQueryWindow::onRelativeChart() {
    ErrorReport::guarded([this] { runRelative(); });
    pages_->setCurrentWidget(chartPage_);
    showReverseBoxes();
}

void ResultQueryWindow::runQuery() {
    if (!queryInputsValid())
        return;
    // Enabled only once the query runs: a grid still showing a relative view must not become
    // writable by a query that stopped at its checks.
    setAmendmentTools(true);
    resultView_ = true;
    amendableView_ = true;
    destroyReverseBoxes();
    period_ = ResultQuery::periodOf(startPicker_->dateTime(), endPicker_->dateTime());
    queryHole_ = holeBox_->currentText();
    setUpResultsGrid(false);
    ResultQuery::fillResults(db_, queryHole_, period_);
    datashow();
    pages_->setCurrentWidget(dataPage_);
}

void ResultQueryWindow::runRelative() {
    setAmendmentTools(false);
    if (!queryInputsValid())
        return;
    resultView_ = true;
    amendableView_ = false;
    destroyReverseBoxes();
    period_ = ResultQuery::periodOf(startPicker_->dateTime(), endPicker_->dateTime());
    queryHole_ = holeBox_->currentText();
    const QString zeroTime = zeroDatePicker_->date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                             zeroTimeBox_->currentText();
    // A zero survey that does not exist leaves grid, chart and temp as they are.
    const ResultQuery::RelativeResult r =
        ResultQuery::fillRelative(db_, queryHole_, period_, zeroTime);
    if (r.outcome == ResultQuery::RelativeOutcome::NoZeroSurvey)
        return;
    setUpResultsGrid(true);
    if (r.outcome == ResultQuery::RelativeOutcome::NoRows)
        return;
    datashow();
    pages_->setCurrentWidget(dataPage_);
}

void ResultQueryWindow::setUpResultsGrid(bool relative) {
    grid_->grid().clearDataRows();
    grid_->setGridRowCount(2);
    grid_->setLayout(relative ? kRelativeTitles : kResultTitles,
                     relative ? kRelativeWidths : kResultWidths);
    grid_->grid().clearDataRows();
    rows_.clear();
}

void ResultQueryWindow::datashow() {
    ResultQuery::TempView view = ResultQuery::readTemp(db_);
    // An empty temp keeps the grid, the survey list and the chart as they were.
    if (view.rows.empty())
        return;
    QList<QStringList> gridRows;
    gridRows.reserve(qsizetype(view.rows.size()));
    int index = 0;
    for (const ResultQuery::TempRow& row : view.rows)
        gridRows.append(QStringList{QString::number(++index)} + row.cells);
    grid_->grid().setDataRows(gridRows);
    rows_ = std::move(view.rows);
    gridRowOfTempRow_.clear();
    gridRowOfTempRow_.reserve(qsizetype(rows_.size()));
    for (size_t i = 0; i < rows_.size(); ++i)
        gridRowOfTempRow_.insert(rows_[i].rowId, int(i) + 1);

    chart_ = std::move(view.chart);
    chart_.hole = holeBox_->currentText();
    surveyOfRow_.clear();
    for (size_t i = 0; i < chart_.surveys.size(); ++i) {
        const ProfileSurvey& s = chart_.surveys[i];
        const QString time = StoreTime::canonical(s.time0).value_or(s.time0);
        if (!surveyOfRow_.contains(key(s.number0, time)))
            surveyOfRow_.insert(key(s.number0, time), int(i));
    }
    drawChart();
    if (rebuildReverseBoxes_)
        createReverseBoxes();
    grid_->viewport()->update();
}

void ResultQueryWindow::drawChart() {
    chartView_->setPicture(ProfileChart::draw(chart_, pictureSize_));
}

std::optional<QColor> ResultQueryWindow::rowColour(int gridRow) const {
    if (!resultView_ || gridRow < 1 || gridRow >= grid_->gridRowCount())
        return std::nullopt;
    const QString number = Text::trimmed(grid_->cell(2, gridRow));
    const std::optional<QString> time = StoreTime::canonical(grid_->cell(3, gridRow));
    if (number.isEmpty() || !time)
        return std::nullopt;
    const auto it = surveyOfRow_.constFind(key(number, *time));
    if (it == surveyOfRow_.cend() || size_t(*it) >= chart_.surveys.size())
        return std::nullopt;
    return chart_.surveys[size_t(*it)].colour;
}

// ---------------------------------------------------------------- reverse boxes

void ResultQueryWindow::destroyReverseBoxes() {
    for (std::vector<QCheckBox*>* boxes : {&reverseX_, &reverseY_}) {
        for (QCheckBox* b : *boxes)
            delete b;
        boxes->clear();
    }
    rebuildReverseBoxes_ = true;
}

void ResultQueryWindow::createReverseBoxes() {
    for (size_t i = 0; i < chart_.surveys.size(); ++i) {
        const QColor c = chart_.surveys[i].colour;
        for (const ProfileChart::Axis axis : {ProfileChart::Axis::X, ProfileChart::Axis::Y}) {
            const bool isX = axis == ProfileChart::Axis::X;
            auto* box =
                new QCheckBox(isX ? QStringLiteral("X反向") : QStringLiteral("Y反向"), chartView_);
            box->setObjectName(QStringLiteral("%1%2").arg(isX ? "reverseX" : "reverseY").arg(i));
            box->setGeometry(ProfileChart::reverseBoxRect(int(i), axis, pictureSize_));
            box->setStyleSheet(
                QStringLiteral("QCheckBox { color: %1; background: white; }").arg(c.name()));
            box->hide();
            const int index = int(i);
            connect(box, &QCheckBox::clicked, this,
                    [this, index, axis] { onReverse(index, axis); });
            (isX ? reverseX_ : reverseY_).push_back(box);
        }
    }
    // The Y boxes overlap the wide X boxes; they stay on top so both can be clicked.
    for (QCheckBox* b : reverseY_)
        b->raise();
    rebuildReverseBoxes_ = false;
}

void ResultQueryWindow::showReverseBoxes() {
    for (const std::vector<QCheckBox*>* boxes : {&reverseX_, &reverseY_})
        for (QCheckBox* b : *boxes)
            b->show();
}

void ResultQueryWindow::onReverse(int index, ProfileChart::Axis axis) {
    if (index < 0 || size_t(index) >= chart_.surveys.size())
        return;
    ErrorReport::guarded([&] {
        ProfileSurvey& s = chart_.surveys[size_t(index)];
        ResultQuery::reverse(db_, s.number0, s.time0, axis);
        rebuildReverseBoxes_ = false;
        // Only this survey's rows of temp changed: its grid cells and its curve are read
        // back, the rest of the grid and the survey list stay as they are.
        const std::vector<ResultQuery::SurveyRow> changed =
            ResultQuery::surveyRows(db_, s.number0, s.time0);
        const int column = axis == ProfileChart::Axis::X ? 10 : 11;
        std::vector<float> values;
        values.reserve(changed.size());
        for (const ResultQuery::SurveyRow& r : changed) {
            const QVariant& v = axis == ProfileChart::Axis::X ? r.addx : r.addy;
            values.push_back(ResultQuery::chartValue(v));
            const int row = gridRowOfTempRow_.value(r.rowId, 0);
            if (row < 1 || row >= grid_->gridRowCount() || size_t(row - 1) >= rows_.size())
                continue;
            rows_[size_t(row - 1)].cells[column - 1] = ResultQuery::cellText(v);
            if (!blankRow(grid_->grid().rowTexts(row).mid(1)))
                grid_->setCell(column, row, ResultQuery::cellText(v));
        }
        if (values.size() == s.depths.size())
            (axis == ProfileChart::Axis::X ? s.xs : s.ys) = std::move(values);
        else
            datashow(); // temp no longer matches the survey list: read it all again
        drawChart();
    });
}

// ---------------------------------------------------------------- read-out, save, print

void ResultQueryWindow::setCoordinates(bool on) {
    showCoordinates_ = on;
    coordinatesTool_->setChecked(on);
    coordinatesMenu_->setChecked(on);
    if (!on)
        readoutLabel_->hide();
}

void ResultQueryWindow::onToggleCoordinatesTool() {
    setCoordinates(!showCoordinates_);
}

void ResultQueryWindow::onToggleCoordinatesMenu() {
    setCoordinates(coordinatesMenu_->isChecked());
}

void ResultQueryWindow::onChartPointer(QPoint pos) {
    readoutLabel_->hide();
    if (!showCoordinates_)
        return;
    const std::optional<QString> text = ProfileChart::readout(chart_, pictureSize_, pos);
    if (!text)
        return;
    readoutLabel_->setText(*text);
    readoutLabel_->adjustSize();
    readoutLabel_->move(
        ProfileChart::readoutLeft(pos.x(), readoutLabel_->width(), pictureSize_.width()),
        pos.y() - 14);
    readoutLabel_->show();
}

void ResultQueryWindow::onSaveChartToFolder() {
    ErrorReport::guarded([this] {
        const QString folder = chartFolder();
        if (!QDir().mkpath(folder)) {
            ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(folder));
            return;
        }
        saveChart(folder);
    });
}

void ResultQueryWindow::onSaveChartFromMenu() {
    ErrorReport::guarded([this] { saveChart(QDir::homePath()); });
}

void ResultQueryWindow::saveChart(const QString& folder) {
    QString name = Dialogs::get().saveFile(QStringLiteral("保存图片"), folder,
                                           QStringLiteral("位图文件 (*.bmp)"));
    if (name.isEmpty())
        return;
    if (!name.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
        name += QStringLiteral(".bmp");
    if (!chartPicture().save(name, "BMP")) {
        ErrorReport::show(QStringLiteral("不能创建") + QDir::toNativeSeparators(name));
        return;
    }
    Dialogs::get().info(QStringLiteral("保存成功!"), kCaptionNotice);
}

void ResultQueryWindow::onPrintChart() {
    try {
        printChart();
    } catch (const std::exception&) {
        Dialogs::get().info(QStringLiteral("没有可供使用的打印机"), kCaptionNotice);
    }
}

void ResultQueryWindow::printChart() {
    QPrinter printer(QPrinter::HighResolution);
    if (!Dialogs::get().printerSetup(printer))
        return;
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer)) {
        Dialogs::get().info(QStringLiteral("没有可供使用的打印机"), kCaptionNotice);
        return;
    }
    // The upper half of one page, with margins of a twelfth of the page.
    const int pw = printer.width(), ph = printer.height();
    const QRect target(QPoint(pw / 12, ph / 12), QPoint(pw - pw / 12 - 1, ph / 2 - 1));
    painter.drawImage(target, chartPicture());
    if (!painter.end())
        Dialogs::get().info(QStringLiteral("没有可供使用的打印机"), kCaptionNotice);
}

// ---------------------------------------------------------------- raw view, deletion, saving

void ResultQueryWindow::onRawData() {
    ErrorReport::guarded([this] { rawView(); });
}

void ResultQueryWindow::rawView() {
    setAmendmentTools(true);
    destroyReverseBoxes();
    resultView_ = false;
    amendableView_ = false;
    pages_->setCurrentWidget(dataPage_);
    grid_->grid().clearDataRows();
    grid_->setGridRowCount(2);
    grid_->setLayout(kRawTitles, kRawWidths);
    grid_->grid().clearDataRows();
    rows_.clear();
    period_ = ResultQuery::periodOf(startPicker_->dateTime(), endPicker_->dateTime());

    const QString hole = holeBox_->currentText();
    const QStringList numbers =
        hole.isEmpty() ? QStringList() : ResultQuery::pointNumbersOf(settings_, hole);
    const std::vector<QStringList> readings =
        ResultQuery::rawReadings(db_, settings_, numbers, period_);
    if (readings.empty())
        return;
    QList<QStringList> gridRows;
    gridRows.reserve(qsizetype(readings.size()));
    int index = 0;
    for (const QStringList& r : readings)
        gridRows.append(QStringList{QString::number(++index)} + r);
    grid_->grid().setDataRows(gridRows);
}

void ResultQueryWindow::onDeleteRows() {
    ErrorReport::guarded([this] { deleteRows(); });
}

void ResultQueryWindow::deleteRows() {
    if (!Dialogs::get().ask(QStringLiteral("确认要删除所选择的数据吗？"), QStringLiteral("确认")))
        return;
    const int columns = grid_->colCount();
    if (columns != kRawColumns && columns != kResultColumns)
        return; // the empty grid of a newly opened window shows nothing to delete
    auto [top, bottom] = grid_->selectedRows();
    top = std::max(top, 1);
    bottom = std::min(bottom, grid_->gridRowCount() - 1);
    if (bottom < top)
        return;
    // One transaction instead of a disk sync per row; a failure keeps the rows deleted
    // before it, as statements run one by one would.
    Transaction tx(db_);
    try {
        for (int r = top; r <= bottom; ++r) {
            const QStringList cells = grid_->grid().rowTexts(r);
            if (blankRow(cells.mid(1)))
                continue;
            if (columns == kRawColumns) {
                ResultQuery::deleteReading(db_, cells.value(2), cells.value(3), cells.value(5));
            } else {
                ResultQuery::deleteResultRow(db_, cells.mid(1, 11));
            }
            grid_->grid().setRowTexts(r, {});
        }
    } catch (const DbError&) {
        tx.commit();
        throw;
    }
    tx.commit();
}

void ResultQueryWindow::onSaveAmendments() {
    ErrorReport::guarded([this] { saveAmendments(); });
}

void ResultQueryWindow::saveAmendments() {
    const int columns = grid_->colCount();
    if (columns == kRawColumns) {
        Dialogs::get().info(
            QStringLiteral("原始数据的删除在删除时已经保存，没有其他修改需要保存！"),
            kCaptionNotice);
        return;
    }
    if (columns == kResultColumns && amendableView_) {
        std::vector<ResultQuery::TempRow> rows;
        rows.reserve(size_t(std::max(grid_->gridRowCount() - 1, 0)));
        for (int r = 1; r < grid_->gridRowCount(); ++r) {
            ResultQuery::TempRow row;
            row.cells = grid_->grid().rowTexts(r).mid(1, 11);
            if (size_t(r - 1) < rows_.size()) {
                row.sumx = rows_[size_t(r - 1)].sumx;
                row.sumy = rows_[size_t(r - 1)].sumy;
            }
            rows.push_back(std::move(row));
        }
        ResultQuery::saveAmendments(db_, queryHole_, period_, rows);
    }
    Dialogs::get().info(QStringLiteral("修改后的数据已保存！"), kCaptionNotice);
}

void ResultQueryWindow::onExport() {
    SheetExport e;
    const int columns = grid_->colCount();
    for (int r = 0; r < grid_->gridRowCount(); ++r)
        e.rows << grid_->grid().rowTexts(r);
    e.rowOffset = 2;
    e.trimCells = true;
    for (int c = 0; c < columns; ++c)
        e.columnFormat.insert(c, kSheetTextFormat);
    // Identifiers and times stay text; depths and displacements become numbers.
    const auto setFormat = [&e](int firstSheetColumn, int lastSheetColumn, const QString& f) {
        for (int c = firstSheetColumn; c <= lastSheetColumn; ++c)
            e.columnFormat.insert(c - 1, f);
    };
    if (resultView_) {
        setFormat(2, 6, kSheetTextFormat);
        setFormat(7, 14, kSheetGeneralFormat);
    } else {
        setFormat(2, 3, kSheetTextFormat);
        setFormat(4, 8, kSheetGeneralFormat);
    }
    e.title = QStringLiteral("测斜数据");
    exportToSpreadsheet(e);
}
