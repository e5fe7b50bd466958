/*
 * Keeps a results, relative or raw-readings view in the grid, together with the state the grid
 * cannot hold: each row's sums, the survey colours, the hole and period, and whether the save and
 * delete tools are on. Each show call first resets the layout to titles only, then moves in the
 * new rows and sets view, hole, period and tools together. The delegate installed in the
 * constructor asks rowColour() for every cell, and rowColour() matches the row's number0 and time0
 * against the colours that showColours() took from the chart. rowsToSave(), reverse() and
 * blankRow() then work on the rows in place.
 */
#include "query/ResultsGrid.h"

#include "common/Text.h"
#include "store/StoreTime.h"
#include "ui/FilledCellDelegate.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <algorithm>

namespace {

// Grid columns: 0 is the index, 1 the hole, 2 and 3 the 0-survey's number and time, 10 and 11 the
// cumulative X and Y. rowColour(), reverse() and rowsToSave() rely on these positions.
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
// Beside the relative values when corrections are applied: "已修正" and the corrections.
const QString kCorrectionTitle = QStringLiteral("修正");
constexpr int kCorrectionWidth = 260;
const QStringList kRawTitles = {QStringLiteral("序号"),       QStringLiteral("     测孔名称"),
                                QStringLiteral("  测点编号"), QStringLiteral("       测量时间"),
                                QStringLiteral("  孔深(m)"),  QStringLiteral("  深度(m)"),
                                QStringLiteral("   X方向"),   QStringLiteral("   Y方向")};
const QList<int> kRawWidths = {40, 130, 80, 140, 65, 65, 80, 80};

// The separator keeps different pairs apart: "A1" with "2" and "A" with "12" would both read "A12"
// if the two texts were simply joined.
QString surveyKey(const QString& number0, const QString& time0) {
    return number0 + QChar(0x1f) + time0;
}

// True for an empty list, so a row emptied by blankRow() counts as blank.
bool allBlank(const QStringList& cells) {
    return std::all_of(cells.cbegin(), cells.cend(),
                       [](const QString& c) { return Text::isBlankText(c); });
}

} // namespace

ResultsGrid::ResultsGrid(StringGrid* grid, QAction* saveTool, QAction* deleteTool, QObject* parent)
    : QObject(parent), grid_(grid), saveTool_(saveTool), deleteTool_(deleteTool) {
    // Results rows in the colour of their survey, on white, the text 5 pixels in from the
    // cell's top left; a selected row stays recognisable for "删除行".
    grid_->setItemDelegate(new FilledCellDelegate(
        [this](const QModelIndex& index,
               const QStyleOptionViewItem& option) -> std::optional<FilledCellDelegate::Look> {
            // The index column is drawn normally even in a coloured row.
            if (index.column() < 1)
                return std::nullopt;
            // Grid row 0 holds the titles, so the model's row n is grid row n + 1.
            const std::optional<QColor> colour = rowColour(index.row() + 1);
            if (!colour)
                return std::nullopt;
            const bool selected = option.state & QStyle::State_Selected;
            return FilledCellDelegate::Look{
                selected ? option.palette.highlight().color().lighter(170) : QColor(Qt::white),
                *colour, true};
        },
        grid_));
    // Both tools start enabled, before any view is shown.
    setToolsOn(true);
}

void ResultsGrid::setToolsOn(bool on) {
    toolsOn_ = on;
    saveTool_->setEnabled(on);
    deleteTool_->setEnabled(on);
}

void ResultsGrid::setLayout(const QStringList& titles, const QList<int>& widths) {
    // The layout is applied to a grid of the title row and one row, and the data rows are cleared
    // again afterwards. Each view therefore starts from titles only, and an empty view stays that
    // way.
    grid_->grid().clearDataRows();
    grid_->setGridRowCount(2);
    grid_->setLayout(titles, widths);
    grid_->grid().clearDataRows();
}

void ResultsGrid::showResults(ResultQuery::TempView& view, bool relative, const QString& hole,
                              const ResultQuery::Period& period, bool corrected) {
    // Corrections only exist for a relative view; a plain results view never gets the "修正" column.
    corrected_ = relative && corrected;
    if (corrected_)
        setLayout(kRelativeTitles + QStringList{kCorrectionTitle},
                  kRelativeWidths + QList<int>{kCorrectionWidth});
    else
        setLayout(relative ? kRelativeTitles : kResultTitles,
                  relative ? kRelativeWidths : kResultWidths);
    // The texts move into the grid; the sums stay here.
    QList<QStringList> gridRows;
    gridRows.reserve(qsizetype(view.rows.size()));
    sums_.clear();
    sums_.reserve(view.rows.size());
    int index = 0;
    for (ResultQuery::TempRow& row : view.rows) {
        QStringList cells;
        cells.reserve(1 + row.cells.size());
        // The first cell is the 1-based index, so a row's sums sit at sums_[index - 1], which is
        // also its grid row minus 1.
        cells << QString::number(++index);
        for (QString& c : row.cells)
            cells << std::move(c);
        gridRows.append(std::move(cells));
        sums_.emplace_back(std::move(row.sumx), std::move(row.sumy));
    }
    // The rows' texts have been moved out, so the view is left empty, as the header promises.
    view.rows.clear();
    if (!gridRows.isEmpty())
        grid_->grid().setDataRows(std::move(gridRows));
    // A view without rows keeps the colours of the chart it leaves in place.
    if (!sums_.empty())
        showColours(view.chart);
    hole_ = hole;
    period_ = period;
    view_ = relative ? View::Relative : View::Results;
    // Only a plain results view keeps "保存修改" and "删除行" enabled; a relative view is never written
    // back.
    setToolsOn(!relative);
    grid_->viewport()->update();
}

void ResultsGrid::showColours(const ProfileData& chart) {
    colourOfSurvey_.clear();
    for (const ProfileSurvey& s : chart.surveys) {
        // A time that does not canonicalise is used as it stands. rowColour() finds no colour for
        // such a row, because it requires a canonical time.
        const QString key = surveyKey(s.number0, StoreTime::canonical(s.time0).value_or(s.time0));
        // If two surveys share a number and time, the first one's colour wins.
        if (!colourOfSurvey_.contains(key))
            colourOfSurvey_.insert(key, s.colour);
    }
    grid_->viewport()->update();
}

void ResultsGrid::showRaw(const std::vector<QStringList>& readings,
                          const ResultQuery::Period& period) {
    setLayout(kRawTitles, kRawWidths);
    QList<QStringList> gridRows;
    gridRows.reserve(qsizetype(readings.size()));
    int index = 0;
    for (const QStringList& r : readings)
        gridRows.append(QStringList{QString::number(++index)} + r);
    if (!gridRows.isEmpty())
        grid_->grid().setDataRows(gridRows);
    // Raw rows carry no sums. The view becomes Raw and hole_ keeps its old value, so amendable()
    // is false while the raw readings are shown.
    sums_.clear();
    period_ = period;
    view_ = View::Raw;
    corrected_ = false;
    setToolsOn(true);
}

void ResultsGrid::lockTools() {
    setToolsOn(false);
}

void ResultsGrid::fail() {
    setToolsOn(false);
}

std::optional<QColor> ResultsGrid::rowColour(int gridRow) const {
    if (!resultView() || gridRow < 1 || gridRow >= grid_->gridRowCount())
        return std::nullopt;
    // Column 2 is the 0-survey number and column 3 its time; a blank number or an unreadable time
    // leaves the row uncoloured.
    const QString number = Text::trimmed(grid_->cell(2, gridRow));
    const std::optional<QString> time = StoreTime::canonical(grid_->cell(3, gridRow));
    if (number.isEmpty() || !time)
        return std::nullopt;
    const auto it = colourOfSurvey_.constFind(surveyKey(number, *time));
    if (it == colourOfSurvey_.cend())
        return std::nullopt;
    return *it;
}

std::vector<ResultQuery::TempRow> ResultsGrid::rowsToSave() const {
    std::vector<ResultQuery::TempRow> out;
    out.reserve(sums_.size());
    for (int r = 1; r < grid_->gridRowCount(); ++r) {
        // Skipping blank rows does not shift the sums: the lookup still uses the row's own
        // position r - 1.
        if (isBlank(r))
            continue;
        ResultQuery::TempRow row;
        // Takes cells 1 to 11, the hole through Y累积. This leaves out the index and, in a corrected
        // view, the "修正" column.
        row.cells = grid_->grid().rowTexts(r).mid(1, 11);
        // A row with no stored sums keeps the sums of a default TempRow.
        if (size_t(r - 1) < sums_.size()) {
            row.sumx = sums_[size_t(r - 1)].first;
            row.sumy = sums_[size_t(r - 1)].second;
        }
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<float> ResultsGrid::reverse(const QString& number0, const QString& time0,
                                        ProfileChart::Axis axis) {
    // Columns 10 and 11 are X累积 and Y累积.
    const int column = axis == ProfileChart::Axis::X ? 10 : 11;
    const QString number = Text::foldKey(number0);
    std::vector<float> values;
    StringGridModel& model = grid_->grid();
    for (int r = 1; r < model.gridRowCount(); ++r) {
        // Point numbers compare without regard to case, times as stored.
        if (model.cell(3, r) != time0 || Text::foldKey(model.cell(2, r)) != number)
            continue;
        const QString reversed = ResultQuery::reversedCell(model.cell(column, r));
        model.setCell(column, r, reversed);
        values.push_back(ResultQuery::chartValue(reversed));
    }
    return values;
}

void ResultsGrid::blankRow(int gridRow) {
    // Every cell, the index included, becomes empty; the row count does not change.
    grid_->grid().setRowTexts(gridRow, {});
}

bool ResultsGrid::isBlank(int gridRow) const {
    return allBlank(grid_->grid().rowTexts(gridRow).mid(1));
}

std::pair<int, int> ResultsGrid::selectedDataRows() const {
    auto [top, bottom] = grid_->selectedRows();
    // Clamps to the data rows. For example, a selection of rows 0..5 in a grid of 4 rows (titles
    // plus 3) gives {1, 3}. A selection outside the data rows gives top > bottom, which means no
    // rows.
    return {std::max(top, 1), std::min(bottom, grid_->gridRowCount() - 1)};
}
