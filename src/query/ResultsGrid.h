#pragma once
// The grid of the result query window with everything that must agree with what it shows:
// which view it holds (results, relative results, raw readings), its rows and what the grid
// cannot show of them (the sums), the survey colour of each row, the hole and
// period the rows were read for, whether "保存修改" may write them back, and whether the two
// tools that change the database ("保存修改", "删除行") can be used.
//
// All of it changes together in one of the show…() calls, after the rows have been read, or in
// fail() after a step that did not complete; nothing else sets any part of it.
#include "query/ProfileChart.h"
#include "query/ResultQuery.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <optional>
#include <vector>

class QAction;
class StringGrid;

class ResultsGrid : public QObject {
    Q_OBJECT
public:
    enum class View { Empty, Results, Relative, Raw };

    static constexpr int kResultColumns = 12;
    static constexpr int kRawColumns = 8;

    // The grid and the two tools belong to the window; their state to this object.
    ResultsGrid(StringGrid* grid, QAction* saveTool, QAction* deleteTool, QObject* parent);

    StringGrid& widget() { return *grid_; }
    const StringGrid& widget() const { return *grid_; }
    View view() const { return view_; }
    // Results or relative results: the grid is coloured by survey.
    bool resultView() const { return view_ == View::Results || view_ == View::Relative; }
    // True while the grid holds the md rows of hole() and period() as they were read, with
    // the user's reversals and deletions since: the only grid "保存修改" writes back.
    bool amendable() const { return view_ == View::Results && toolsOn_; }
    bool toolsOn() const { return toolsOn_; }
    const QString& hole() const { return hole_; }
    const ResultQuery::Period& period() const { return period_; }

    // The rows read for a hole and period, as a results or a relative view; their texts are
    // taken over (view.rows is left empty). A view without rows shows the titles and no rows.
    // A relative view with corrections applied (RelativeCorrections) has one more column,
    // "修正", for the twelfth cell of each row.
    void showResults(ResultQuery::TempView& view, bool relative, const QString& hole,
                     const ResultQuery::Period& period, bool corrected = false);
    // The relative view shows corrected values and the column "修正".
    bool corrected() const { return corrected_; }
    // The raw readings of a hole text and period (rows without the index column).
    void showRaw(const std::vector<QStringList>& readings, const ResultQuery::Period& period);
    // The relative view starts: nothing it shows may be written back, whatever happens next.
    void lockTools();
    // A step did not complete: the grid still shows what it showed, but is no longer taken
    // for the rows of any query, so nothing can be written back or deleted from it until a
    // view is shown again.
    void fail();

    // The rows are coloured by the surveys of this chart.
    void showColours(const ProfileData& chart);
    // The survey colour a data row is painted in; nullopt when it is drawn normally.
    std::optional<QColor> rowColour(int gridRow) const;

    // The rows "保存修改" writes: every non-blank data row with its sums.
    std::vector<ResultQuery::TempRow> rowsToSave() const;
    // Reverses one survey's X or Y displacements: its cumulative cells become 0 minus their
    // value. Gives the survey's values left in the grid (rows not blanked by a deletion) as
    // the chart reads them, in grid order.
    std::vector<float> reverse(const QString& number0, const QString& time0,
                               ProfileChart::Axis axis);
    // Empties a data row after its record was deleted; the row stays, blank.
    void blankRow(int gridRow);
    // Data rows first..last of the selection, within the data rows; empty when none.
    std::pair<int, int> selectedDataRows() const;
    // A row emptied by a deletion.
    bool isBlank(int gridRow) const;

private:
    void setLayout(const QStringList& titles, const QList<int>& widths);
    void setToolsOn(bool on);

    StringGrid* grid_;
    QAction* saveTool_;
    QAction* deleteTool_;
    View view_ = View::Empty;
    bool toolsOn_ = true;
    bool corrected_ = false;
    QString hole_;
    ResultQuery::Period period_;
    // What the grid cannot show of each results row, its sums (index = grid row - 1).
    std::vector<std::pair<QVariant, QVariant>> sums_;
    // Survey colour by number0 and time0 (stored form); the first survey of a key wins.
    QHash<QString, QColor> colourOfSurvey_;
};
