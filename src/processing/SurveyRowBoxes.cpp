/*
 * Keeps a small pool of partner and borehole box pairs, parented to the grid's viewport, and binds
 * each pair to whichever data row lies wholly in view, while every row's text, choice and enabled
 * state live in rows_. Scrolling, header section resizes and viewport resizes all lead to refresh,
 * which places the pairs, writes each bound row's state into them and hides the spare pairs. User
 * edits flow the other way: each box's signal finds its current row through rowOf and updates
 * rows_ or emits partnerEntered or holeNameChosen. row() expects a grid row from 1 to rowCount(),
 * so reset must size rows_ first.
 */
#include "processing/SurveyRowBoxes.h"

#include "ui/StringGrid.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>

namespace {
// The partner box is always 40 px wide, whatever the width of its column.
constexpr int kPartnerWidth = 40;
// The borehole box keeps the width of its column as laid out; the column itself may stretch
// to the list's edge.
constexpr int kHoleWidth = 120;
} // namespace

// Parented to the grid, so it is deleted with the grid.
SurveyRowBoxes::SurveyRowBoxes(StringGrid* grid, int partnerColumn, int holeColumn)
    : QObject(grid), grid_(grid), partnerColumn_(partnerColumn), holeColumn_(holeColumn) {
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &SurveyRowBoxes::onScrolled);
    connect(grid_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &SurveyRowBoxes::onScrolled);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            &SurveyRowBoxes::refresh);
    viewport_ = grid_->viewport();
    // Watching the viewport lets eventFilter re-place the boxes when the viewport is resized.
    viewport_->installEventFilter(this);
}

void SurveyRowBoxes::reset(int rowCount, const QStringList& holeNames) {
    // A negative row count gives an empty list, and every row starts with no text and no borehole
    // chosen.
    rows_.assign(size_t(std::max(rowCount, 0)), Row{});
    // The combo lists are rebuilt only when the names change. binding_ keeps the index changes
    // fired by clear and addItems from being written into rows or reported as a user choice.
    if (holeNames != holeNames_) {
        holeNames_ = holeNames;
        binding_ = true;
        for (Boxes& b : boxes_) {
            b.hole->clear();
            b.hole->addItems(holeNames_);
        }
        binding_ = false;
    }
    // Every pair is unbound before refresh, so no pair stays tied to a row of the previous list.
    for (Boxes& b : boxes_)
        b.row = 0;
    refresh();
}

QString SurveyRowBoxes::holeNameOf(int gridRow) const {
    // A row with no choice (-1), or one whose index no longer fits the names, gives an empty name.
    const int i = row(gridRow).holeIndex;
    return i >= 0 && i < holeNames_.size() ? holeNames_[i] : QString();
}

SurveyRowBoxes::Boxes& SurveyRowBoxes::boxesFor(size_t index) {
    // The pool grows one pair at a time as refresh asks for the next index, so it ends up as large
    // as the most rows ever wholly in view.
    while (boxes_.size() <= index) {
        Boxes b;
        QWidget* viewport = grid_->viewport();
        b.partner = new QLineEdit(viewport);
        b.partner->setObjectName(QLatin1String(kPartnerName));
        b.partner->installEventFilter(this);
        b.hole = new QComboBox(viewport);
        b.hole->setObjectName(QLatin1String(kHoleName));
        b.hole->addItems(holeNames_);
        // A new combo shows no choice until refresh writes the bound row's index into it.
        b.hole->setCurrentIndex(-1);
        // The lambdas capture the widget, not a row, and look up the row when the signal fires,
        // because scrolling rebinds the pair to other rows. Row 0 means unbound and is ignored.
        // textEdited fires only on user edits, so setText in refresh does not write back.
        connect(b.partner, &QLineEdit::textEdited, this, [this, w = b.partner](const QString& t) {
            if (const int r = rowOf(w))
                row(r).partner = t;
        });
        connect(b.partner, &QLineEdit::returnPressed, this, [this, w = b.partner] {
            if (const int r = rowOf(w))
                emit partnerEntered(r);
        });
        connect(b.hole, &QComboBox::currentIndexChanged, this, [this, w = b.hole](int index) {
            const int r = rowOf(w);
            // binding_ filters out the index changes made by reset and refresh, so only a user's
            // choice updates the row and emits holeNameChosen.
            if (binding_ || !r)
                return;
            row(r).holeIndex = index;
            emit holeNameChosen(r);
        });
        boxes_.push_back(b);
    }
    return boxes_[index];
}

int SurveyRowBoxes::rowOf(const QObject* widget) const {
    // A linear scan over the pool. Returns 0 for a widget outside the pool or for an unbound pair.
    for (const Boxes& b : boxes_)
        if (b.partner == widget || b.hole == widget)
            return b.row;
    return 0;
}

void SurveyRowBoxes::onScrolled() {
    // A partner box whose row leaves it is left, as when the box itself scrolled away.
    for (const Boxes& b : boxes_)
        if (b.partner->hasFocus())
            grid_->setFocus();
    refresh();
}

void SurveyRowBoxes::refresh() {
    // The default section size is taken as every row's height.
    const int rowHeight = grid_->verticalHeader()->defaultSectionSize();
    const int viewHeight = grid_->viewport()->height();
    // rowAt(0) is -1 when no row is at the top of the viewport, for example in an empty list; then
    // every pair is hidden.
    const int first = grid_->rowAt(0); // model row of the first visible data row
    size_t used = 0;
    binding_ = true;
    if (first >= 0) {
        for (int modelRow = first; modelRow < int(rows_.size()); ++modelRow) {
            const QRect partnerCell =
                grid_->visualRect(grid_->model()->index(modelRow, partnerColumn_));
            const QRect holeCell = grid_->visualRect(grid_->model()->index(modelRow, holeColumn_));
            // Boxes stand only over rows that are wholly in view; at the end of the list the
            // first row in view may be cut at the top.
            if (partnerCell.top() < 0)
                continue;
            // Stops at the first row that would reach past the bottom. With 20 px rows and a 95 px
            // viewport, rows at 0, 20, 40 and 60 fit (60+20=80), while the row at 80 ends at 100
            // and stops the loop.
            if (partnerCell.top() + rowHeight > viewHeight)
                break;
            Boxes& b = boxesFor(used++);
            // Grid rows are 1-based, model rows 0-based.
            const int gridRow = modelRow + 1;
            const Row& state = rows_[size_t(modelRow)];
            b.row = gridRow;
            b.partner->setGeometry(partnerCell.left(), partnerCell.top(), kPartnerWidth, rowHeight);
            b.hole->setGeometry(holeCell.left(), holeCell.top(),
                                std::min(holeCell.width(), kHoleWidth), rowHeight);
            // The text is set only when it differs, so a box being typed into keeps its cursor.
            if (b.partner->text() != state.partner)
                b.partner->setText(state.partner);
            if (b.hole->currentIndex() != state.holeIndex)
                b.hole->setCurrentIndex(state.holeIndex);
            b.partner->setEnabled(state.enabled);
            b.hole->setEnabled(state.enabled);
            b.partner->show();
            b.hole->show();
        }
    }
    // Spare pairs are unbound as well as hidden, so their signals are ignored and partnerBoxAt and
    // holeBoxAt skip them.
    for (size_t i = used; i < boxes_.size(); ++i) {
        boxes_[i].row = 0;
        boxes_[i].partner->hide();
        boxes_[i].hole->hide();
    }
    binding_ = false;
}

QLineEdit* SurveyRowBoxes::partnerBoxAt(int gridRow) const {
    // The gridRow > 0 test means row 0 never matches an unbound pair.
    for (const Boxes& b : boxes_)
        if (b.row == gridRow && gridRow > 0)
            return b.partner;
    return nullptr;
}

QComboBox* SurveyRowBoxes::holeBoxAt(int gridRow) const {
    for (const Boxes& b : boxes_)
        if (b.row == gridRow && gridRow > 0)
            return b.hole;
    return nullptr;
}

bool SurveyRowBoxes::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the pointer kept at construction: while the grid is being destroyed
    // its children still receive events, and asking the half-destroyed grid for its
    // viewport is undefined.
    if (watched == viewport_) {
        if (event->type() == QEvent::Resize)
            refresh();
    } else if (event->type() == QEvent::FocusOut) {
        if (const int r = rowOf(watched))
            emit partnerEntered(r);
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}
