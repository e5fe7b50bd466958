/*
 * Builds a floating panel for reviewing one survey's raw readings and toggling their deletion
 * marks. openSurvey fills the table from RawReadings::load and keeps the readings in readings_,
 * whose index r-1 matches table row r. The context menu's one action marks or restores the
 * selected rows, both in readings_ and in the mark column. finish passes readings_ to
 * RawReadings::writeBack, and only after that succeeds does it hide the panel and emit closed.
 * openSurvey must run before any marking, since the menu acts on readings_.
 */
#include "processing/RawReadingPanel.h"

#include "processing/SurveyList.h"
#include "ui/ErrorReport.h"
#include "ui/FilledCellDelegate.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Index of the "备注" column, which holds the deletion mark text; the delegate, the menu label and
// onMark all read it.
constexpr int kMarkColumn = 7;
// Base panel width; openSurvey adds whatever the time column needs beyond its 110 in kWidths.
constexpr int kPanelWidth = 529;

const QStringList kTitles = {
    QStringLiteral("序号"),    QStringLiteral("测点编号"), QStringLiteral("测量时间"),
    QStringLiteral("孔深(m)"), QStringLiteral("深度(m)"),  QStringLiteral("X方向"),
    QStringLiteral("Y方向"),   QStringLiteral("备注"),
};
const QList<int> kWidths = {25, 70, 110, 55, 55, 60, 60, 60};

// The title bar: pressing a mouse button on it starts a drag of the panel, which keeps the
// grabbed point under the pointer and never leaves the area at its left or top.
class TitleBar : public QLabel {
public:
    explicit TitleBar(QWidget* panel) : QLabel(panel) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        dragging_ = true;
        grab_ = e->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!dragging_)
            return;
        QWidget* panel = parentWidget();
        // Example: panel at (245,100), bar grabbed at (10,5), pointer now at (4,5) in bar
        // coordinates gives top-left (239,100); a result of (-3,100) is clamped to (0,100).
        const QPoint topLeft = panel->pos() + e->position().toPoint() - grab_;
        panel->move(std::max(topLeft.x(), 0), std::max(topLeft.y(), 0));
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
    bool dragging_ = false;
    QPoint grab_;
};

// The reading table: tells when any mouse button went down on it, after the press has moved
// the selection.
class ReadingTable : public StringGrid {
public:
    using StringGrid::StringGrid;
    std::function<void()> onPressed;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        StringGrid::mousePressEvent(e);
        if (onPressed)
            onPressed();
    }
};

} // namespace

RawReadingPanel::RawReadingPanel(Database& db, QWidget* parent) : QFrame(parent), db_(db) {
    setObjectName(QStringLiteral("Panel4"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    resize(kPanelWidth, 337);
    move(245, 100);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    titleBar_ = new TitleBar(this);
    titleBar_->setObjectName(QStringLiteral("Panel7"));
    titleBar_->setFixedHeight(24);
    titleBar_->setAlignment(Qt::AlignCenter);
    QFont bold = titleBar_->font();
    bold.setBold(true);
    titleBar_->setFont(bold);
    titleBar_->setAutoFillBackground(true);
    titleBar_->setBackgroundRole(QPalette::Mid);
    titleBar_->setCursor(Qt::SizeAllCursor);
    layout->addWidget(titleBar_);

    auto* table = new ReadingTable(this);
    readingTable_ = table;
    readingTable_->setObjectName(QStringLiteral("StringGrid2"));
    readingTable_->setRowSelect(true);
    readingTable_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    // Marked readings: every cell but the index filled with the grey of disabled text.
    readingTable_->setItemDelegate(new FilledCellDelegate(
        [](const QModelIndex& index,
           const QStyleOptionViewItem& option) -> std::optional<FilledCellDelegate::Look> {
            const QAbstractItemModel* m = index.model();
            // Returning no look leaves the cell drawn as usual; the mark is read from the model at
            // the cell's own row, so the grey follows the table's text, not readings_.
            if (index.column() == 0 ||
                m->index(index.row(), kMarkColumn).data().toString() != SurveyList::kDeletedMark)
                return std::nullopt;
            return FilledCellDelegate::Look{
                option.palette.color(QPalette::Disabled, QPalette::WindowText), Qt::black};
        },
        readingTable_));
    readingTable_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(readingTable_, 1);

    popup_ = new QMenu(this);
    markAction_ = popup_->addAction(kDelete);
    markAction_->setObjectName(QStringLiteral("N_delete1"));
    connect(markAction_, &QAction::triggered, this, &RawReadingPanel::onMark);
    // onMark chooses between marking and restoring from the action's text, so the label is
    // refreshed on every press to match the selection the menu will act on.
    table->onPressed = [this] { updateMarkLabel(); };
    connect(readingTable_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Refreshed again right before the menu opens, which is then placed at the requested point
        // mapped from the viewport to the screen.
        updateMarkLabel();
        popup_->popup(readingTable_->viewport()->mapToGlobal(at));
    });

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("Button1"));
    connect(closeButton_, &QPushButton::clicked, this, &RawReadingPanel::onClose);
    bottom->addWidget(closeButton_);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    hide();
}

void RawReadingPanel::openSurvey(const QString& number, const QString& time) {
    number_ = number;
    time_ = time;
    titleBar_->setText(number + u' ' + time + QStringLiteral("原始数据"));
    readingTable_->grid().setGridRowCount(1);
    readingTable_->setLayout(kTitles, kWidths);
    readingTable_->setGridRowCount(2);
    readings_ = RawReadings::load(db_, number, time);
    QList<QStringList> rows;
    rows.reserve(qsizetype(readings_.size()));
    for (size_t i = 0; i < readings_.size(); ++i) {
        const RawReadings::Reading& r = readings_[i];
        // Readings are numbered from 1 in load order, that is by depth; numberText shows stored
        // numbers in shortest form and nulls as empty cells.
        rows.append({QString::number(i + 1), r.sensorno.toString(), r.meatime.toString(),
                     SurveyList::numberText(r.holelong), SurveyList::numberText(r.deep),
                     SurveyList::numberText(r.xmm), SurveyList::numberText(r.ymm),
                     r.marked ? SurveyList::kDeletedMark : QString()});
    }
    readingTable_->grid().setDataRows(rows);
    // The time text decides its column's width on fonts wider than the one the panel was
    // drawn for; the panel grows by as much.
    const int timeWidth =
        std::max(kWidths[2], QFontMetrics(readingTable_->font()).horizontalAdvance(time) + 14);
    readingTable_->setColWidth(2, timeWidth);
    resize(kPanelWidth + timeWidth - kWidths[2], height());
    // Reset per survey, so closed reports only marks made since this opening.
    changed_ = false;
    updateMarkLabel();
    show();
    raise();
}

void RawReadingPanel::updateMarkLabel() {
    // Only the first selected row decides the label, so a mixed selection offers whichever action
    // fits its top row.
    const int first = readingTable_->selectedRows().first;
    markAction_->setText(
        readingTable_->cell(kMarkColumn, first) == SurveyList::kDeletedMark ? kRestore : kDelete);
}

void RawReadingPanel::onMark() {
    const bool mark = markAction_->text() == kDelete;
    const auto [top, bottom] = readingTable_->selectedRows();
    // Clamped to row 1 at the top and to the reading count at the bottom, so a selection that
    // includes row 0 or runs past the data touches only real readings.
    for (int r = std::max(top, 1); r <= bottom && r <= int(readings_.size()); ++r) {
        readings_[size_t(r - 1)].marked = mark;
        readingTable_->setCell(kMarkColumn, r, mark ? SurveyList::kDeletedMark : QString());
    }
    // Set whenever the action runs, even if the clamped range held no reading.
    changed_ = true;
}

void RawReadingPanel::onClose() {
    finish();
}

bool RawReadingPanel::finish() {
    // A failed write-back leaves the stored readings as they were and the panel open with
    // its marks, so the user can try again.
    if (!ErrorReport::guarded([&] { RawReadings::writeBack(db_, readings_); }))
        return false;
    // The panel is already hidden when the slots connected to closed run.
    hide();
    emit closed(changed_);
    return true;
}
