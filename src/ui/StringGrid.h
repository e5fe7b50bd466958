#pragma once
// A string grid addressed like the classic one: cell(col, row), row 0 the fixed
// title row, column 0 the fixed index column. The cells live in one flat vector
// behind a model, so tens of thousands of rows scroll smoothly and bulk fills cost
// one model reset instead of a signal per cell.
#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>
#include <vector>

class StringGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit StringGridModel(QObject* parent = nullptr);

    int colCount() const { return cols_; }
    int gridRowCount() const { return rows_; }
    void setColCount(int n);
    void setGridRowCount(int n);
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // Grid row `row` as texts, one per column.
    QStringList rowTexts(int row) const;
    void setRowTexts(int row, const QStringList& texts);
    // Every grid row, the title row first: what an export writes.
    QList<QStringList> allRows() const;
    // Replaces every row below the title row by `rows` (grid rows 1..n), in one reset.
    void setDataRows(const QList<QStringList>& rows);
    // The same, taking the texts over instead of copying them (a large view).
    void setDataRows(QList<QStringList>&& rows);
    // Empties every cell of rows >= 1 (titles stay).
    void clearDataRows();
    void setEditable(bool editable) { editable_ = editable; }

    // Model: one model row per grid row below the title row.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString& at(int col, int row) { return cells_[size_t(row) * size_t(cols_) + size_t(col)]; }
    const QString& at(int col, int row) const {
        return cells_[size_t(row) * size_t(cols_) + size_t(col)];
    }
    void resize(int cols, int rows);

    int cols_ = 5;
    int rows_ = 5;
    bool editable_ = false;
    std::vector<QString> cells_;
};

class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    StringGridModel& grid() { return *model_; }
    const StringGridModel& grid() const { return *model_; }

    int colCount() const { return model_->colCount(); }
    int gridRowCount() const { return model_->gridRowCount(); }
    void setColCount(int n) { model_->setColCount(n); }
    void setGridRowCount(int n) { model_->setGridRowCount(n); }
    QString cell(int col, int row) const { return model_->cell(col, row); }
    void setCell(int col, int row, const QString& text) { model_->setCell(col, row, text); }
    // Widths are where columns start: the user widens or narrows a column by
    // dragging the border in the title row.
    void setColWidth(int col, int px);
    int colWidth(int col) const;
    // Sets the column count, titles (row 0) and widths in one go.
    void setLayout(const QStringList& titles, const QList<int>& widths);

    // Cells editable by the user (the alias grid); the download grid is read-only.
    void setEditable(bool editable);
    // Whole-row selection of a range of rows (the download grid) or a range of cells.
    void setRowSelect(bool rows);

    // Current grid row (>= 1), or 0 when no data row is current.
    int currentGridRow() const;
    void setCurrentGridRow(int row);
    // First and last selected grid rows; both equal currentGridRow() with a single selection.
    QPair<int, int> selectedRows() const;
    void selectRows(int top, int bottom);

    // Whether the cell's text is cut at its current width; such a cell shows its full
    // text as its tooltip, any other cell the grid's own tooltip (a hint such as
    // "双击显示原始数据").
    bool isCut(int col, int row) const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    bool isCut(const QModelIndex& index) const;

    StringGridModel* model_;
};
