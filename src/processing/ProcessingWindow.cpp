/*
 * Runs the data-processing dialog: choose a borehole and a period, list that period's surveys,
 * pair surveys by typed row numbers, name each pair's hole, and hand the pairs to
 * PairComputation::storeAll in vertical or profile mode. Grid cell row r (1-based; the titles come
 * before it) shows surveys_[r-1], and rowBoxes_ row r holds that row's partner text, accepted
 * partner, hole index and enabled state. The row painter shades rows from those boxes and the
 * survey remarks. Double-clicking a row opens the raw-reading panel for that survey; closing it
 * with changes lists the surveys again.
 */
#include "processing/ProcessingWindow.h"

#include "common/Clock.h"
#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "common/Text.h"
#include "processing/RawReadingPanel.h"
#include "processing/SurveyRowBoxes.h"
#include "processing/SurveyRowPainter.h"
#include "store/DbError.h"
#include "store/StoreTime.h"
#include "ui/Captions.h"
#include "ui/DatePicker.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/StringGrid.h"
#include "ui/WindowBehaviour.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Grid column indices used when reading cells and placing the row boxes.
constexpr int kDepthRangeColumn = 4;
constexpr int kRemarkColumn = 5;
constexpr int kPartnerColumn = 6;
constexpr int kHoleColumn = 7;

const QStringList kTitles = {
    QStringLiteral("序号"),
    QStringLiteral("    测点编号"),
    QStringLiteral("             日期"),
    QStringLiteral("    孔深"),
    QStringLiteral("深度最小～最大值"),
    QStringLiteral("           备注"),
    QStringLiteral(" 对称数据序号"),
    QStringLiteral("    所属测孔"),
};
// One width per title; fitTextColumns keeps these as the least widths.
const QList<int> kWidths = {40, 100, 120, 55, 120, 250, 80, 120};

DatePicker* makePicker(const QString& name, QWidget* parent) {
    auto* p = new DatePicker(name, parent);
    p->setMinimumWidth(110);
    return p;
}

// The data row a partner text names, or 0.
int rowNamed(const QString& text, int rowCount) {
    // A text that names no data row gives 0, which is never a data row: with 5 rows, "3" gives 3,
    // while "0", "9" and "x" give 0.
    const std::optional<int> p = NumberText::parseInteger(text);
    return p && *p >= 1 && *p <= rowCount ? *p : 0;
}

} // namespace

ProcessingWindow::ProcessingWindow(const QString& programFolder, SettingsFile& settings,
                                   QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("TFrmDealData"));
    setWindowTitle(QStringLiteral("数据处理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(1616, 873);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolStrip = new QWidget(this);
    auto* toolRow = new QHBoxLayout(toolStrip);
    toolRow->setContentsMargins(4, 2, 4, 2);
    pairingButton_ = new QToolButton(toolStrip);
    pairingButton_->setObjectName(QStringLiteral("BitBtn2"));
    pairingButton_->setText(QStringLiteral("数据配对"));
    pairingButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    pairingButton_->setAutoRaise(true);
    toolRow->addWidget(pairingButton_);
    toolRow->addStretch(1);
    layout->addWidget(toolStrip);

    mainPanel_ = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(mainPanel_);
    panelLayout->setContentsMargins(4, 0, 4, 0);
    panelLayout->setSpacing(4);
    buildPeriodBox(mainPanel_);
    layOutList();
    panelLayout->addWidget(listArea_, 1);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(30, 4, 150, 8);
    profileButton_ = new QPushButton(QStringLiteral("剖面确认配对"), mainPanel_);
    profileButton_->setObjectName(QStringLiteral("BitBtn4"));
    verticalButton_ = new QPushButton(QStringLiteral("垂直确认配对"), mainPanel_);
    verticalButton_->setObjectName(QStringLiteral("BitOK"));
    for (QPushButton* b : {profileButton_, verticalButton_})
        b->setMinimumSize(120, 30);
    bottom->addWidget(profileButton_);
    bottom->addStretch(1);
    bottom->addWidget(verticalButton_);
    panelLayout->addLayout(bottom);
    layout->addWidget(mainPanel_, 1);

    // Over the list but outside the main panel, so it stays legible while that is disabled.
    notice_ = new QLabel(QStringLiteral("正在处理数据..."), this);
    notice_->setObjectName(QStringLiteral("Panel8"));
    notice_->setAlignment(Qt::AlignCenter);
    notice_->setFrameShape(QFrame::Panel);
    notice_->setFrameShadow(QFrame::Raised);
    notice_->setAutoFillBackground(true);
    QPalette sky = notice_->palette();
    sky.setColor(QPalette::Window, QColor(166, 202, 240));
    sky.setColor(QPalette::WindowText, Qt::black);
    notice_->setPalette(sky);
    notice_->resize(260, 60);
    notice_->hide();

    // The signals reach the handlers below; rowBoxes_, surveyGrid_ and rawPanel_ exist by now
    // because buildPeriodBox and layOutList ran above.
    connect(pairingButton_, &QToolButton::clicked, this, &ProcessingWindow::onShowPairing);
    connect(boreholeBox_, &QComboBox::currentTextChanged, this,
            &ProcessingWindow::onBoreholeChanged);
    connect(confirmButton_, &QPushButton::clicked, this, &ProcessingWindow::onConfirm);
    connect(profileButton_, &QPushButton::clicked, this, &ProcessingWindow::onComputeProfile);
    connect(verticalButton_, &QPushButton::clicked, this, &ProcessingWindow::onComputeVertical);
    connect(rowBoxes_, &SurveyRowBoxes::partnerEntered, this, &ProcessingWindow::onPartnerEntered);
    connect(rowBoxes_, &SurveyRowBoxes::holeNameChosen, this, &ProcessingWindow::onHoleNameChosen);
    connect(surveyGrid_, &QAbstractItemView::doubleClicked, this,
            &ProcessingWindow::onSurveyDoubleClicked);
    connect(rawPanel_, &RawReadingPanel::closed, this, &ProcessingWindow::onRawPanelClosed);

    // Enter belongs to the partner boxes; the wheel over the list scrolls it.
    WindowBehaviour::apply(this);

    // A failed open is reported, and the window is still built and shown.
    if (!db_.open(programFolder))
        ErrorReport::show(ErrorReport::notOpenText(db_));
}

ProcessingWindow::~ProcessingWindow() {
    // The row boxes go before the grid they sit on: its teardown sends their boxes
    // focus and hide events that must no longer reach the window's handlers.
    delete rowBoxes_;
    rowBoxes_ = nullptr;
}

void ProcessingWindow::buildPeriodBox(QWidget* parent) {
    auto* box = new QGroupBox(QStringLiteral("选择时间段"), parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 6);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("测孔："), box));
    boreholeBox_ = new QComboBox(box);
    boreholeBox_->setObjectName(QStringLiteral("ComboBox1"));
    boreholeBox_->setEditable(true);
    boreholeBox_->setInsertPolicy(QComboBox::NoInsert);
    boreholeBox_->setMinimumWidth(150);
    row->addWidget(boreholeBox_);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("开始时间：   "), box));
    startPicker_ = makePicker(QStringLiteral("datepstart"), box);
    row->addWidget(startPicker_);
    row->addSpacing(20);
    row->addWidget(new QLabel(QStringLiteral("结束时间： "), box));
    endPicker_ = makePicker(QStringLiteral("datepend"), box);
    row->addWidget(endPicker_);
    row->addSpacing(20);
    confirmButton_ = new QPushButton(QStringLiteral("确定"), box);
    confirmButton_->setObjectName(QStringLiteral("BitTimeEnter"));
    confirmButton_->setMinimumWidth(80);
    row->addWidget(confirmButton_);
    row->addStretch(1);
    // This relies on the parent already having its layout, which the constructor sets up on
    // mainPanel_ before calling here.
    parent->layout()->addWidget(box);
}

void ProcessingWindow::layOutList() {
    listArea_ = new QWidget(mainPanel_);
    auto* area = new QVBoxLayout(listArea_);
    area->setContentsMargins(0, 0, 0, 0);
    surveyGrid_ = new StringGrid(listArea_);
    surveyGrid_->setObjectName(QStringLiteral("StringGrid1"));
    surveyGrid_->setToolTip(QStringLiteral("双击显示原始数据"));
    surveyGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last column reaches the list's right edge, so a row's band does too.
    surveyGrid_->horizontalHeader()->setStretchLastSection(true);
    QPalette green = surveyGrid_->palette();
    green.setColor(QPalette::Base, SurveyRowPainter::kListGreen);
    surveyGrid_->setPalette(green);
    // Rows outside both the survey list and the row boxes are plain. An abnormal remark wins over
    // pairing, and any typed partner text, checked or not, shades a row as paired.
    surveyGrid_->setItemDelegate(new SurveyRowPainter(
        [this](int row) {
            if (row < 1 || row > int(surveys_.size()) || row > rowBoxes_->rowCount())
                return SurveyRowPainter::Shade::Plain;
            if (surveys_[size_t(row - 1)].remark == SurveyList::kAbnormal)
                return SurveyRowPainter::Shade::Abnormal;
            return rowBoxes_->row(row).partner.isEmpty() ? SurveyRowPainter::Shade::Plain
                                                         : SurveyRowPainter::Shade::Paired;
        },
        surveyGrid_));
    // The empty list: titles and one empty row.
    surveyGrid_->setLayout(kTitles, kWidths);
    // Two grid rows: the titles and one empty row.
    surveyGrid_->setGridRowCount(2);
    area->addWidget(surveyGrid_);
    // The boxes are placed in the partner and hole columns of this grid.
    rowBoxes_ = new SurveyRowBoxes(surveyGrid_, kPartnerColumn, kHoleColumn);
    rawPanel_ = new RawReadingPanel(db_, listArea_);
}

void ProcessingWindow::reject() {
    // Closing while the raw panel holds unwritten marks asks first. Yes with a failed write-back
    // keeps the window open; no, or a write-back that succeeds, lets it close.
    if (rawPanel_->isVisible() && rawPanel_->changed() &&
        Dialogs::get().ask(QStringLiteral("原始数据的删除标记还没有写回数据库，要先写回吗？"),
                           QStringLiteral("确认")) &&
        !rawPanel_->finish())
        return; // the write-back failed: the window stays open with the marks
    QDialog::reject();
}

void ProcessingWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // opened_ makes openWindow run only on the first show, so showing the window again keeps the
    // chosen borehole and dates.
    if (!opened_) {
        opened_ = true;
        ErrorReport::guarded([&] { openWindow(); });
    }
}

void ProcessingWindow::openWindow() {
    // The period starts as the span of all surveys, or as yesterday to today when there is none.
    if (const auto span = SurveyList::span(db_)) {
        startPicker_->setDate(span->first);
        endPicker_->setDate(span->last);
    } else {
        const QDate today = Clock::now().date();
        startPicker_->setDate(today.addDays(-1));
        endPicker_->setDate(today);
    }
    const QStringList names = SurveyList::boreholeNames(db_);
    // Without the blocker, refilling the box would fire onBoreholeChanged and reset the dates just
    // set. The box ends empty, which onBoreholeChanged treats as all boreholes.
    const QSignalBlocker quiet(boreholeBox_);
    boreholeBox_->clear();
    boreholeBox_->addItems(names);
    boreholeBox_->setCurrentIndex(-1);
    boreholeBox_->setEditText(QString());
}

void ProcessingWindow::onBoreholeChanged(const QString& text) {
    ErrorReport::guarded([&] {
        // A blank text takes the span of all surveys, and any other text that borehole's span;
        // when there is no span, the dates stay as they are.
        const auto span = text.trimmed().isEmpty() ? SurveyList::span(db_)
                                                   : SurveyList::spanOfBorehole(db_, text);
        if (span) {
            startPicker_->setDate(span->first);
            endPicker_->setDate(span->last);
        }
    });
}

void ProcessingWindow::onConfirm() {
    ErrorReport::guarded([&] { listSurveys(); });
}

void ProcessingWindow::listSurveys() {
    // Pending events are handled first so the window is drawn before the query runs.
    QCoreApplication::processEvents();
    const SurveyList::Period period =
        StoreTime::dayPeriod(startPicker_->date(), endPicker_->date());
    std::vector<SurveyList::Survey> surveys =
        SurveyList::list(db_, boreholeBox_->currentText(), period);
    // An empty result leaves the previous list and its pairings on view.
    if (surveys.empty())
        return;
    // Trimmed names are what holeIndex indexes, and remembered names are looked up among them.
    QStringList names;
    for (const QString& name : SurveyList::boreholeNames(db_))
        names << name.trimmed();
    const QHash<QString, QString> remembered =
        settings_.sectionMapFolded(SurveyList::kHoleNamesSection);

    QList<QStringList> rows;
    rows.reserve(qsizetype(surveys.size()));
    for (size_t i = 0; i < surveys.size(); ++i) {
        const SurveyList::Survey& s = surveys[i];
        rows.append({QString::number(i + 1), s.number, s.time, s.holeDepth, s.depthRange, s.remark,
                     QString(), QString()});
    }
    // surveys_ is replaced before the grid rows, so the painter and fitTextColumns see the new
    // list.
    surveys_ = std::move(surveys);
    surveyGrid_->grid().setDataRows(rows);
    fitTextColumns();
    rowBoxes_->reset(int(surveys_.size()), names);
    for (int r = 1; r <= int(surveys_.size()); ++r) {
        const SurveyList::Survey& s = surveys_[size_t(r - 1)];
        SurveyRowBoxes::Row& boxes = rowBoxes_->row(r);
        // Remembered names are keyed by the folded survey number. A name not among the boreholes
        // gives lastIndexOf -1, meaning no hole chosen.
        const QString name = remembered.value(Text::foldKey(s.number));
        if (!name.isEmpty())
            boxes.holeIndex = int(names.lastIndexOf(name));
        // Abnormal surveys get disabled boxes, so they cannot be paired from their own row.
        boxes.enabled = !s.abnormal;
    }
    // The boxes are refreshed, then the viewport is repainted so the shading follows the new box
    // state.
    rowBoxes_->refresh();
    surveyGrid_->viewport()->update();
}

void ProcessingWindow::fitTextColumns() {
    // The date and remark texts decide these widths on fonts wider than the one the layout
    // was drawn for; the widths given are the least.
    const QFontMetrics metrics(surveyGrid_->font());
    // Column 2 is the date and kRemarkColumn the remark. Each takes its widest text plus 14 px,
    // but never less than its set width: a 130 px remark gives 144, and a 90 px one keeps 250.
    for (int column : {2, kRemarkColumn}) {
        int widest = 0;
        for (const SurveyList::Survey& s : surveys_)
            widest = std::max(widest, metrics.horizontalAdvance(column == 2 ? s.time : s.remark));
        surveyGrid_->setColWidth(column, std::max(kWidths[column], widest + 14));
    }
}

void ProcessingWindow::onShowPairing() {
    // The pairing panel is the only one; it is already on view.
    mainPanel_->show();
}

void ProcessingWindow::onPartnerEntered(int row) {
    checkPartner(row);
}

// Only this row's typed text is cleared; its accepted partner and the other row's box keep their
// values.
void ProcessingWindow::rejectPartner(int row, const QString& text) {
    rowBoxes_->row(row).partner.clear();
    rowBoxes_->refresh();
    surveyGrid_->viewport()->update();
    Dialogs::get().error(text, Caption::kError);
}

void ProcessingWindow::checkPartner(int row) {
    // A message box takes the focus from the box it is about; that leave is not a new entry.
    if (checking_ || row < 1 || row > rowBoxes_->rowCount())
        return;
    checking_ = true;
    // Done resets checking_ on every return, including the early returns through rejectPartner.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{checking_};

    const int rowCount = rowBoxes_->rowCount();
    SurveyRowBoxes::Row& entry = rowBoxes_->row(row);
    // Emptying a box unpairs: the row it was last accepted with loses its back-reference.
    if (entry.partner.isEmpty()) {
        if (const int former = rowNamed(entry.accepted, rowCount))
            rowBoxes_->row(former).partner.clear();
        rowBoxes_->refresh();
        surveyGrid_->viewport()->update();
        return;
    }
    const std::optional<int> number = NumberText::parseInteger(entry.partner);
    if (!number)
        return rejectPartner(row, QStringLiteral("    请输入整数!     "));
    const int p = *number;
    // Both rows must show the same depth range once trimmed: "0.5～20.0" against "0.5～19.5" is
    // refused.
    if (surveyGrid_->cell(kDepthRangeColumn, row).trimmed() !=
            surveyGrid_->cell(kDepthRangeColumn, p).trimmed() ||
        p < 1 || p > rowCount)
        return rejectPartner(row, QStringLiteral("   所选相对数据孔深不一致！"));
    const QString& partnersPartner = rowBoxes_->row(p).partner;
    // The chosen row may be empty or already point back here; pointing to another row, or to this
    // row itself, is refused.
    if ((!partnersPartner.isEmpty() && NumberText::parseInteger(partnersPartner) != row) ||
        p == row)
        return rejectPartner(row, QStringLiteral("  所选数据已与别的数据配对，请检查！"));
    // A partner whose remark marks abnormal data cannot be used.
    if (surveyGrid_->cell(kRemarkColumn, p).contains(QStringLiteral("数据异常")))
        return rejectPartner(row, QStringLiteral("  所选数据不可用，请检查!  "));

    // The previously accepted partner is freed and the new one points back here; then each row's
    // accepted text copies its partner. If row 2 had accepted "4" and now takes "5", row 4 is
    // cleared, row 5 gets "2", and both become accepted.
    if (const int former = rowNamed(entry.accepted, rowCount))
        rowBoxes_->row(former).partner.clear();
    rowBoxes_->row(p).partner = QString::number(row);
    for (int r = 1; r <= rowCount; ++r)
        rowBoxes_->row(r).accepted = rowBoxes_->row(r).partner;
    rowBoxes_->refresh();
    surveyGrid_->viewport()->update();
}

// 0 when the row's partner text names no data row.
int ProcessingWindow::partnerRow(int row) const {
    return rowNamed(rowBoxes_->row(row).partner, rowBoxes_->rowCount());
}

// The chosen hole name is copied to the partner so both rows of a pair carry the same name.
// Without a partner, the choice is undone and the user is told.
void ProcessingWindow::onHoleNameChosen(int row) {
    if (const int p = partnerRow(row)) {
        rowBoxes_->row(p).holeIndex = rowBoxes_->row(row).holeIndex;
        rowBoxes_->refresh();
        return;
    }
    rowBoxes_->row(row).holeIndex = -1;
    rowBoxes_->refresh();
    Dialogs::get().error(QStringLiteral("  请先设置配对数据！  "), Caption::kError);
}

void ProcessingWindow::onComputeVertical() {
    compute(PairComputation::Mode::Vertical);
}

void ProcessingWindow::onComputeProfile() {
    compute(PairComputation::Mode::Profile);
}

void ProcessingWindow::placeNotice() {
    // The notice is a child of the window, so the list's centre is mapped into window coordinates.
    const QPoint centre = listArea_->mapTo(this, listArea_->rect().center());
    notice_->move(centre - QPoint(notice_->width() / 2, notice_->height() / 2));
    notice_->raise();
}

// Undoes what compute set up, for the paths that leave early.
void ProcessingWindow::giveBack() {
    notice_->hide();
    mainPanel_->setEnabled(true);
}

void ProcessingWindow::compute(PairComputation::Mode mode) {
    QCoreApplication::processEvents();
    placeNotice();
    notice_->show();
    mainPanel_->setEnabled(false);
    // repaint draws the notice at once, because storeAll below runs without returning to the event
    // loop.
    notice_->repaint();

    const int rowCount = rowBoxes_->rowCount();
    // Any paired row without a hole name stops the run before anything is read or written.
    for (int r = 1; r <= rowCount; ++r) {
        if (!rowBoxes_->row(r).partner.isEmpty() && rowBoxes_->holeNameOf(r).isEmpty()) {
            Dialogs::get().error(QStringLiteral("有数据的测孔名称未设置，请检查！"),
                                 Caption::kError);
            giveBack();
            return;
        }
    }

    std::vector<PairComputation::Pair> pairs;
    // Only the earlier row of each pair starts a Pair, so each pair is stored once, with the
    // earlier row as the 0° survey: rows 2 and 5 give one pair at r = 2, and at r = 5 the check p
    // <= r skips it.
    for (int r = 1; r <= rowCount && r <= int(surveys_.size()); ++r) {
        const int p = partnerRow(r);
        if (!p || p <= r || p > int(surveys_.size()))
            continue;
        const SurveyList::Survey& first = surveys_[size_t(r - 1)];
        const SurveyList::Survey& second = surveys_[size_t(p - 1)];
        const std::optional<double> holeDepth = NumberText::parseNumber(first.holeDepth);
        // An unreadable hole depth or time on either row stops the whole run before anything is
        // stored.
        if (!holeDepth || !StoreTime::canonical(first.time) || !StoreTime::canonical(second.time)) {
            Dialogs::get().error(
                QStringLiteral("第%1行或第%2行的孔深或日期无法识别，请检查！").arg(r).arg(p),
                Caption::kError);
            giveBack();
            return;
        }
        pairs.push_back({first.number, first.time, second.number, second.time,
                         rowBoxes_->holeNameOf(r), float(*holeDepth)});
    }

    std::vector<PairComputation::Outcome> outcomes;
    try {
        outcomes = PairComputation::storeAll(db_, pairs, mode);
    } catch (const PairComputation::RunFailure& e) {
        giveBack();
        // failedPair -1 means the final commit failed and none of the pairs was stored.
        if (e.failedPair() < 0) {
            ErrorReport::show(
                QStringLiteral("计算结果没有保存：数据库在最后保存时出错，这一次的%1对数据都没有"
                               "保存，原有结果不变。")
                    .arg(pairs.size()) +
                u'\n' + e.text());
            return;
        }
        // With 5 pairs and a failure at index 2 after a good commit, the message says 2 were
        // stored and 3 were not.
        const PairComputation::Pair& failed = pairs[size_t(e.failedPair())];
        ErrorReport::show(QStringLiteral("计算%1 %2与%3 %4这一对时数据库出错：已保存%5对，"
                                         "其余%6对没有保存，它们的原有结果不变。")
                              .arg(failed.number0, failed.time0, failed.number180, failed.time180)
                              .arg(e.stored())
                              .arg(pairs.size() - size_t(e.stored())) +
                          u'\n' + e.text());
        return;
    } catch (const std::exception& e) {
        giveBack();
        ErrorReport::show(ErrorReport::textOf(e));
        return;
    }
    QStringList skipped;
    // outcomes follow the order of pairs, so index i names the same pair in both.
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const PairComputation::Pair& pair = pairs[i];
        if (outcomes[i].skippedDepths > 0)
            skipped << QStringLiteral("%1 %2与%3 %4：%5个深度只有一次测量，未计算")
                           .arg(pair.number0, pair.time0, pair.number180, pair.time180)
                           .arg(outcomes[i].skippedDepths);
    }
    // The notice goes before the report box, and the panel comes back only after the box is
    // closed.
    notice_->hide();
    QString report = QStringLiteral("数据处理完成！");
    if (!skipped.isEmpty())
        report += u'\n' + skipped.join(QStringLiteral("；"));
    Dialogs::get().info(report, Caption::kNotice);
    mainPanel_->setEnabled(true);
}

void ProcessingWindow::onSurveyDoubleClicked(const QModelIndex& index) {
    // Model row 0 is cell row 1, the first data row.
    const int row = index.row() + 1;
    const QString number = surveyGrid_->cell(1, row);
    const QString time = surveyGrid_->cell(2, row);
    // The empty placeholder row has neither number nor time, so nothing opens.
    if (number.isEmpty() && time.isEmpty())
        return;
    // The grid is disabled only when guarded reports that opening succeeded; onRawPanelClosed
    // enables it again.
    if (ErrorReport::guarded([&] { rawPanel_->openSurvey(number, time); }))
        surveyGrid_->setEnabled(false);
}

void ProcessingWindow::onRawPanelClosed(bool changed) {
    surveyGrid_->setEnabled(true);
    // Changed marks alter the listed surveys, so the list is queried again with the same borehole
    // and period.
    if (changed)
        onConfirm();
}

QLineEdit* ProcessingWindow::partnerBox(int row) {
    if (row < 1 || row > rowBoxes_->rowCount())
        return nullptr;
    // The row is scrolled into view and the boxes refreshed, so the box looked up is the one for a
    // row on view.
    surveyGrid_->scrollTo(surveyGrid_->model()->index(row - 1, 0));
    rowBoxes_->refresh();
    return rowBoxes_->partnerBoxAt(row);
}

QComboBox* ProcessingWindow::holeNameBox(int row) {
    if (row < 1 || row > rowBoxes_->rowCount())
        return nullptr;
    surveyGrid_->scrollTo(surveyGrid_->model()->index(row - 1, 0));
    rowBoxes_->refresh();
    return rowBoxes_->holeBoxAt(row);
}

// Out-of-range rows give an empty text here and below, and false for rowBoxesEnabled.
QString ProcessingWindow::partnerText(int row) const {
    return row >= 1 && row <= rowBoxes_->rowCount() ? rowBoxes_->row(row).partner : QString();
}

QString ProcessingWindow::holeNameOf(int row) const {
    return row >= 1 && row <= rowBoxes_->rowCount() ? rowBoxes_->holeNameOf(row) : QString();
}

bool ProcessingWindow::rowBoxesEnabled(int row) const {
    return row >= 1 && row <= rowBoxes_->rowCount() && rowBoxes_->row(row).enabled;
}
