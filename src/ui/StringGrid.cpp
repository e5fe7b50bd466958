/*
 * Backs the grid with one row-major vector of texts, cell (col, row) at index row * cols + col,
 * and shows it through a table view. Grid row 0 is the title row and appears as the horizontal
 * header, so model row r is grid row r + 1 throughout: in data, setData, the change signals and
 * the view's selection. Resizing, setDataRows and clearDataRows each go through one model reset.
 * Single-cell and single-row writes emit headerDataChanged for row 0 and dataChanged for other
 * rows. The view maps selections back to grid rows and shows a cell's full text as its tooltip
 * only when the column width cuts it.
 */
#include "StringGrid.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPalette>
#include <QToolTip>
#include <algorithm>
#include <utility>

// Starts at the default 5 x 5 grid of empty texts, so cells_ holds cols_ * rows_ entries from
// construction on.
StringGridModel::StringGridModel(QObject* parent) : QAbstractTableModel(parent) {
    cells_.resize(size_t(cols_) * size_t(rows_));
}

void StringGridModel::resize(int cols, int rows) {
    // At least one column and one row are kept, so the title row always exists and rowCount()
    // never goes below zero; setColCount(0) gives one column.
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (cols == cols_ && rows == rows_)
        return;
    beginResetModel();
    // With the column count unchanged the row-major layout still fits: resizing the vector appends
    // empty rows at the end or drops the last ones.
    if (cols == cols_) {
        cells_.resize(size_t(rows) * size_t(cols));
    } else {
        // A new width shifts where every row starts, so the kept top-left block is moved cell by
        // cell; going from 5 to 3 columns, cell (2, 1) moves from index 7 to index 5, and columns
        // 3 and 4 are dropped.
        std::vector<QString> next(size_t(rows) * size_t(cols));
        for (int r = 0; r < std::min(rows, rows_); ++r)
            for (int c = 0; c < std::min(cols, cols_); ++c)
                next[size_t(r) * size_t(cols) + size_t(c)] = std::move(at(c, r));
        cells_.swap(next);
    }
    cols_ = cols;
    rows_ = rows;
    endResetModel();
}

void StringGridModel::setColCount(int n) {
    resize(n, rows_);
}
void StringGridModel::setGridRowCount(int n) {
    resize(cols_, n);
}

QString StringGridModel::cell(int col, int row) const {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
        return {};
    return at(col, row);
}

void StringGridModel::setCell(int col, int row, const QString& text) {
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
        return;
    at(col, row) = text;
    // The title row is shown as the header, which has no model index; any other grid row is model
    // row row - 1.
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else
        emit dataChanged(index(row - 1, col), index(row - 1, col));
}

QStringList StringGridModel::rowTexts(int row) const {
    QStringList out;
    if (row < 0 || row >= rows_)
        return out;
    out.reserve(cols_);
    for (int c = 0; c < cols_; ++c)
        out << at(c, row);
    return out;
}

QList<QStringList> StringGridModel::allRows() const {
    QList<QStringList> out;
    out.reserve(rows_);
    for (int r = 0; r < rows_; ++r)
        out << rowTexts(r);
    return out;
}

void StringGridModel::setRowTexts(int row, const QStringList& texts) {
    if (row < 0 || row >= rows_)
        return;
    for (int c = 0; c < cols_; ++c)
        at(c, row) = c < texts.size() ? texts[c] : QString();
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    else
        emit dataChanged(index(row - 1, 0), index(row - 1, cols_ - 1));
}

void StringGridModel::setDataRows(const QList<QStringList>& rows) {
    // Copies the list once and hands the copy to the moving overload, which then holds it
    // unshared.
    setDataRows(QList<QStringList>(rows));
}

void StringGridModel::setDataRows(QList<QStringList>&& rows) {
    beginResetModel();
    // n is the title row plus one grid row per list entry; the column count stays, so texts past
    // it are dropped and short rows leave their remaining cells empty.
    const int n = 1 + int(rows.size());
    std::vector<QString> next(size_t(n) * size_t(cols_));
    // The title row moves over unchanged before the new data rows are laid out below it.
    for (int c = 0; c < cols_; ++c)
        next[size_t(c)] = std::move(at(c, 0));
    // Rows the caller still holds are copied; only rows of our own give their texts away.
    const bool ownRows = rows.isDetached();
    for (int r = 1; r < n; ++r) {
        // Read through a const reference so that looking at a shared row does not detach it and
        // copy it.
        const QStringList& src = std::as_const(rows)[r - 1];
        // A text is moved only when neither the outer list nor this row shares its data; otherwise
        // the const read copies it.
        const bool own = ownRows && src.isDetached();
        const int m = std::min<int>(cols_, int(src.size()));
        for (int c = 0; c < m; ++c) {
            QString& cell = next[size_t(r) * size_t(cols_) + size_t(c)];
            if (own)
                cell = std::move(rows[r - 1][c]);
            else
                cell = src[c];
        }
    }
    cells_.swap(next);
    rows_ = n;
    endResetModel();
}

void StringGridModel::clearDataRows() {
    beginResetModel();
    // Skips the first cols_ entries, which are the title row; the row count stays as it is and
    // only texts are emptied.
    std::fill(cells_.begin() + cols_, cells_.end(), QString());
    endResetModel();
}

int StringGridModel::rowCount(const QModelIndex& parent) const {
    // One fewer than the grid rows, since the title row lives in the header; a grid of one row
    // shows no rows at all.
    return parent.isValid() ? 0 : rows_ - 1;
}

int StringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant StringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Model row r is grid row r + 1.
        return at(index.column(), index.row() + 1);
    case Qt::BackgroundRole:
        // The index column is fixed, like the title row.
        if (index.column() == 0)
            return QPalette().button();
        return {};
    default:
        return {};
    }
}

bool StringGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Writes grid row index.row() + 1, storing the value's toString() form.
    at(index.column(), index.row() + 1) = value.toString();
    emit dataChanged(index, index);
    return true;
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal sections have texts, taken from grid row 0; the view hides the vertical
    // header.
    if (orientation == Qt::Horizontal && section >= 0 && section < cols_) {
        if (role == Qt::DisplayRole)
            return at(section, 0);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags StringGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Column 0 stays read-only even in an editable grid, matching the fixed background data()
    // gives it.
    if (editable_ && index.column() > 0)
        f |= Qt::ItemIsEditable;
    return f;
}

StringGrid::StringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this)) {
    setModel(model_);
    verticalHeader()->hide();
    // Fixed row heights keep scrolling through 60,000 rows cheap: the view never
    // measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    setWordWrap(false);
    setShowGrid(true);
    // Starts read-only with whole-row selection until a caller changes either.
    setEditable(false);
    setRowSelect(true);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void StringGrid::setColWidth(int col, int px) {
    horizontalHeader()->resizeSection(col, px);
}

int StringGrid::colWidth(int col) const {
    return horizontalHeader()->sectionSize(col);
}

void StringGrid::setLayout(const QStringList& titles, const QList<int>& widths) {
    setColCount(int(titles.size()));
    model_->setRowTexts(0, titles);
    // Widths beyond the column count are ignored; columns without a width keep their current size.
    for (int c = 0; c < int(widths.size()) && c < colCount(); ++c)
        setColWidth(c, widths[c]);
}

void StringGrid::setEditable(bool editable) {
    model_->setEditable(editable);
    // Model flags and view triggers are set together: triggers alone find no editable cell, and
    // flags alone give the user no way to start editing.
    setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                             : QAbstractItemView::NoEditTriggers);
}

void StringGrid::setRowSelect(bool rows) {
    setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Row mode lets Ctrl and Shift pick several row ranges; cell mode allows a single rectangle.
    setSelectionMode(rows ? QAbstractItemView::ExtendedSelection
                          : QAbstractItemView::ContiguousSelection);
}

int StringGrid::currentGridRow() const {
    QModelIndex i = currentIndex();
    // Model row to grid row; 0 means no current cell, since grid row 0 is the header and is never
    // current.
    return i.isValid() ? i.row() + 1 : 0;
}

void StringGrid::setCurrentGridRow(int row) {
    if (row >= 1 && row < gridRowCount())
        setCurrentIndex(model_->index(row - 1, std::max(currentIndex().column(), 0)));
}

QPair<int, int> StringGrid::selectedRows() const {
    // Ranges, not indexes: a whole download selected is 600,000 indexes.
    const QItemSelection sel = selectionModel()->selection();
    if (sel.isEmpty()) {
        int r = currentGridRow();
        return {r, r};
    }
    // The span from the highest top to the lowest bottom over all ranges, gaps included: model
    // rows 3-5 and 10-12 selected give grid rows 4 to 13.
    int top = sel.first().top(), bottom = sel.first().bottom();
    for (const QItemSelectionRange& range : sel) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
    }
    return {top + 1, bottom + 1};
}

void StringGrid::selectRows(int top, int bottom) {
    if (top < 1 || bottom < top || bottom >= gridRowCount())
        return;
    // One range across every column, with grid rows converted to model rows.
    QItemSelection sel(model_->index(top - 1, 0), model_->index(bottom - 1, colCount() - 1));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index to the top row without altering the selection just made.
    selectionModel()->setCurrentIndex(model_->index(top - 1, 0), QItemSelectionModel::NoUpdate);
}

bool StringGrid::isCut(int col, int row) const {
    // Grid row 0 is the header, which is never reported as cut.
    return row >= 1 && isCut(model_->index(row - 1, col));
}

bool StringGrid::isCut(const QModelIndex& index) const {
    // An empty cell never counts as cut, so it falls back to the grid's own hint.
    if (!index.isValid() || model_->cell(index.column(), index.row() + 1).isEmpty())
        return false;
    QStyleOptionViewItem option;
    // Uses the view's own option (font, alignment, elision) so the delegate measures the text as
    // it would paint it.
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (showGrid())
        option.rect.setWidth(option.rect.width() - 1); // the grid line takes a pixel
    const QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
    // The delegate's own measure, margins included: the text it would draw unelided.
    return delegate && delegate->sizeHint(option, index).width() > option.rect.width();
}

bool StringGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    if (!isCut(index)) {
        // A cell shown whole leaves the word to the list's own hint.
        if (!toolTip().isEmpty()) {
            QToolTip::showText(help->globalPos(), toolTip(), viewport());
            return true;
        }
        QToolTip::hideText();
        // Ignoring the event and returning true ends its handling with no tooltip shown.
        event->ignore();
        return true;
    }
    // Passing the cell's rect keeps the tooltip up only while the pointer stays over that cell.
    QToolTip::showText(help->globalPos(), model_->cell(index.column(), index.row() + 1), viewport(),
                       visualRect(index));
    return true;
}
