#pragma once
// The inclinometer result query window "测斜数据查询": the results of a borehole and period,
// the same results relative to a chosen zero survey, the displacement–depth profile chart
// with per-survey reversal, the raw readings behind the results, deletion, writing amended
// results back, export, and saving and printing the chart.
//
// It opens its own connection to the measurement database and borrows the main window's
// settings file; the main window creates it per opening, shows it modally and destroys it
// on closing. The parts live beside it: the controls (ResultQueryForm), the zero survey
// (ZeroSurveyGroup), the chart page (ProfileChartPage) and the grid with its state
// (ResultsGrid); the statements are in ResultQuery.
#include "query/ProfileChart.h"
#include "query/ResultQuery.h"
#include "store/Database.h"

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

class SettingsFile;
class ResultsGrid;
struct ResultQueryForm;

class ResultQueryWindow : public QDialog {
    Q_OBJECT
public:
    // programFolder holds data.db and receives the chart folder "曲线图".
    ResultQueryWindow(const QString& programFolder, SettingsFile& settings,
                      QWidget* parent = nullptr);
    ~ResultQueryWindow() override;

    // What the chart shows and the picture it was drawn into (for tests and snapshots).
    const ProfileData& chartData() const;
    const QImage& chartPicture() const;
    // The survey colour a results-grid row is painted in, nullopt when it is drawn normally.
    std::optional<QColor> rowColour(int gridRow) const;
    // The folder that the tool button "保存图片" saves into.
    QString chartFolder() const;

signals:
    // The user asked for the monitoring analysis of the borehole and period the window shows
    // (both ends included). The window that opened this one decides what answers it, since
    // windows do not know each other.
    void monitoringRequested(const QString& hole, const QDateTime& start, const QDateTime& end);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectControls();
    void firstShow();
    // The window's connection, opened again when it could not be opened before (the file was
    // locked by another program); false, after saying so, while it still cannot.
    bool databaseReady();
    void reportNotOpen();

    void onHoleChanged(const QString& text);
    void onZeroDayChosen(const QDate& day);
    bool queryInputsValid();
    void runQuery();
    void runRelative();
    void onReverse(int survey, ProfileChart::Axis axis);
    // Takes the hole's corrections in force off a relative view as read, when "应用修正" is
    // ticked.
    void correct(ResultQuery::TempView& view, const QString& hole);
    // The relative view read and shown again ("应用修正" changed), keeping the boxes' ticks.
    void redisplayRelative();
    void onApplyCorrections(bool on);
    void rawView();
    void deleteRows();
    void saveAmendments();
    void exportGrid();
    void setCoordinates(bool on);
    void saveChartToFolder();
    void setPeriodFromCode(const QDate& first, const QDate& last);

    Database db_;
    SettingsFile& settings_;
    QString programFolder_;
    bool shown_ = false;
    // The zero survey the relative view shown was read against.
    QString relativeZero_;
    std::unique_ptr<ResultQueryForm> form_;
    ResultsGrid* grid_ = nullptr;
};
