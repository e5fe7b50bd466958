#pragma once
// The inclinometer result query window "测斜数据查询": the results of a borehole and period,
// the same results relative to a chosen zero survey, the displacement–depth profile chart
// with per-survey reversal, the raw readings behind the results, deletion, writing amended
// results back, export, and saving and printing the chart.
//
// It opens its own connection to the measurement database and borrows the main window's
// settings file; the main window creates it per opening, shows it modally and destroys it
// on closing.
#include "query/ProfileChart.h"
#include "query/ResultQuery.h"
#include "store/Database.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;
class ProfileChartView;
class SettingsFile;
class StringGrid;

class ResultQueryWindow : public QDialog {
    Q_OBJECT
public:
    // programFolder holds data.db and receives the chart folder "曲线图".
    ResultQueryWindow(const QString& programFolder, SettingsFile& settings,
                      QWidget* parent = nullptr);
    ~ResultQueryWindow() override;

    // What the chart shows and the picture it was drawn into (for tests and snapshots).
    const ProfileData& chartData() const { return chart_; }
    const QImage& chartPicture() const;
    // The survey colour a results-grid row is painted in, nullopt when it is drawn normally.
    std::optional<QColor> rowColour(int gridRow) const;
    // The folder that the tool button "保存图片" saves into.
    QString chartFolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onHoleChanged(const QString& text);
    void onQuery();
    void onChart();
    void onRelative();
    void onRelativeChart();
    void onChangeZero();
    void onZeroDatePicked();
    void onRawData();
    void onDeleteRows();
    void onSaveAmendments();
    void onExport();
    void onToggleCoordinatesTool();
    void onToggleCoordinatesMenu();
    void onChartPointer(QPoint pos);
    void onSaveChartToFolder();
    void onSaveChartFromMenu();
    void onPrintChart();

private:
    void buildBand(QWidget* band);
    void buildPages();
    void buildMenu();
    void firstShow();

    bool queryInputsValid();
    void runQuery();
    void runRelative();
    void setUpResultsGrid(bool relative);
    void datashow();
    void drawChart();
    void destroyReverseBoxes();
    void createReverseBoxes();
    void showReverseBoxes();
    void onReverse(int index, ProfileChart::Axis axis);
    void setAmendmentTools(bool enabled);
    void setCoordinates(bool on);
    void saveChart(const QString& folder);
    void printChart();
    void deleteRows();
    void saveAmendments();
    void rawView();
    void setPickerFromCode(QDateTimeEdit* picker, const QDateTime& value);

    Database db_;
    SettingsFile& settings_;
    QString programFolder_;
    bool shown_ = false;

    QDateTimeEdit* startPicker_ = nullptr;
    QDateTimeEdit* endPicker_ = nullptr;
    QLabel* holeLabel_ = nullptr;
    QComboBox* holeBox_ = nullptr;
    QDateTimeEdit* zeroDatePicker_ = nullptr;
    QComboBox* zeroTimeBox_ = nullptr;
    QPushButton* changeZeroButton_ = nullptr;
    QPushButton* relativeButton_ = nullptr;
    QPushButton* relativeChartButton_ = nullptr;
    QPushButton* rawButton_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QPushButton* chartButton_ = nullptr;
    QAction* coordinatesTool_ = nullptr;
    QAction* saveChartTool_ = nullptr;
    QAction* exportTool_ = nullptr;
    QAction* saveAmendmentsTool_ = nullptr;
    QAction* deleteRowsTool_ = nullptr;
    QAction* coordinatesMenu_ = nullptr;
    QAction* saveChartMenu_ = nullptr;
    QAction* printChartMenu_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* dataPage_ = nullptr;
    QWidget* chartPage_ = nullptr;
    StringGrid* grid_ = nullptr;
    QScrollArea* chartScroll_ = nullptr;
    ProfileChartView* chartView_ = nullptr;
    QLabel* readoutLabel_ = nullptr;

    // The query behind the grid.
    QString queryHole_;
    ResultQuery::Period period_;
    bool resultView_ = false;
    // True while the grid holds results that "保存修改" may write back (not the relative view).
    bool amendableView_ = false;
    bool editingZero_ = false;
    bool showCoordinates_ = false;

    // What the grid cannot show of each results row (index = grid row - 1).
    std::vector<ResultQuery::TempRow> rows_;
    ProfileData chart_;
    QSize pictureSize_;
    // Survey index by number0 and time0 (stored form), first survey wins.
    QHash<QString, int> surveyOfRow_;
    // Grid row of each temp row.
    QHash<qint64, int> gridRowOfTempRow_;
    std::vector<QCheckBox*> reverseX_;
    std::vector<QCheckBox*> reverseY_;
    bool rebuildReverseBoxes_ = true;
};
