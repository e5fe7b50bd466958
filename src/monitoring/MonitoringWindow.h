#pragma once
// The borehole monitoring window "测孔监测分析": for one borehole and period, relative to the
// borehole's reference survey, a summary per survey with warning marks, the displacement–time
// chart at chosen depths, the cumulative and incremental profiles, the warning levels of the
// borehole, a PDF monitoring report and a workbook of the summary and the time series; the
// checksums of the surveys, the bias-shift estimate that keeps a correction, and the views
// with the corrections in force taken off when "应用修正" is ticked.
//
// It opens its own connection to the measurement database and borrows the main window's
// settings file; it is created per opening and shown modally.
#include "monitoring/BiasShift.h"
#include "monitoring/BoreholeSeries.h"
#include "monitoring/DepthProfileChart.h"
#include "monitoring/DisplacementTimeChart.h"
#include "monitoring/SurveyChecksums.h"
#include "monitoring/SurveySummary.h"
#include "monitoring/WarningLevels.h"
#include "store/Database.h"

#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class ChartPictureView;
class SettingsFile;
class StringGrid;

class MonitoringWindow : public QDialog {
    Q_OBJECT
public:
    // programFolder holds data.db and receives the chart folder "曲线图".
    MonitoringWindow(const QString& programFolder, SettingsFile& settings,
                     QWidget* parent = nullptr);
    // Opens on a borehole and period (both ends included) and queries them when shown.
    MonitoringWindow(const QString& programFolder, SettingsFile& settings, const QString& hole,
                     const QDateTime& start, const QDateTime& end, QWidget* parent = nullptr);
    ~MonitoringWindow() override;

    // What is shown, for tests and snapshots.
    // The series shown: corrected when "应用修正" is ticked.
    const Monitoring::Series& series() const { return series_; }
    const Monitoring::SeriesChecksums& checksums() const { return checksums_; }
    const std::optional<BiasShift::Estimate>& estimate() const { return estimate_; }
    QImage checksumPicture() const;
    QImage biasPicture() const;
    const Monitoring::Summary& summary() const { return summary_; }
    const Monitoring::WarningLevels& levels() const { return levels_; }
    QImage timeChartPicture() const;
    QImage profilePicture() const; // cumulative and incremental side by side
    // The mark of a summary grid cell (grid row >= 1).
    Monitoring::Mark cellMark(int column, int gridRow) const;
    std::vector<double> chosenDepths() const;
    std::vector<int> chosenSurveys() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onHoleChanged(const QString& text);
    void onQuery();
    void onChangeZero();
    void onZeroDateChanged();
    void onSaveLevels();
    void onExport();
    void onSaveChart();
    void onPrintChart();
    void onReport();
    void onTimePointer(QPoint pos);
    void onApplyCorrections();
    void onOpenCorrections();
    void onSaveChecksumLimit();
    void onBiasSurveyChanged();
    void onEstimate();
    void onKeepCorrection();

private:
    void build();
    void buildBand(QWidget* band);
    void buildPages();
    void buildChecksumPage();
    void buildBiasPage();
    void rebuildShown();
    void reloadCorrections();
    void drawChecksums();
    void fillBiasSurveys();
    bool estimateShown();
    void drawBias();
    void firstShow();
    void runQuery(const QString& hole, const Monitoring::Period& period);
    void listZeroTimes(bool keepTyped);
    void showSeries();
    void fillGrid();
    void fillChoiceLists();
    void drawTimeChart();
    void drawProfiles();
    void showLevels();
    QImage currentChart() const;
    void writeReport();
    bool haveData();

    Database db_;
    SettingsFile& settings_;
    QString programFolder_;
    bool shown_ = false;
    // Query to run when first shown (opened for a borehole and period).
    std::optional<QString> initialHole_;
    QDateTime initialStart_, initialEnd_;

    QDateTimeEdit* startPicker_ = nullptr;
    QDateTimeEdit* endPicker_ = nullptr;
    QComboBox* holeBox_ = nullptr;
    QDateTimeEdit* zeroDatePicker_ = nullptr;
    QComboBox* zeroTimeBox_ = nullptr;
    QPushButton* changeZeroButton_ = nullptr;
    QLineEdit* levelEdits_[4] = {};
    QPushButton* saveLevelsButton_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* saveChartButton_ = nullptr;
    QPushButton* printChartButton_ = nullptr;
    QCheckBox* applyCorrectionsBox_ = nullptr;
    QPushButton* correctionsButton_ = nullptr;
    QTabWidget* pages_ = nullptr;
    StringGrid* grid_ = nullptr;
    QListWidget* depthList_ = nullptr;
    QComboBox* quantityBox_ = nullptr;
    ChartPictureView* timeView_ = nullptr;
    QLabel* readoutLabel_ = nullptr;
    QListWidget* surveyList_ = nullptr;
    ChartPictureView* profileView_ = nullptr;
    ChartPictureView* incrementView_ = nullptr;
    QListWidget* checksumSurveyList_ = nullptr;
    QLineEdit* checksumLimitEdit_ = nullptr;
    QPushButton* saveChecksumLimitButton_ = nullptr;
    ChartPictureView* checksumView_ = nullptr;
    StringGrid* checksumGrid_ = nullptr;
    QComboBox* biasSurveyBox_ = nullptr;
    QComboBox* biasAxisBox_ = nullptr;
    QLineEdit* stableTopEdit_ = nullptr;
    QLineEdit* stableBottomEdit_ = nullptr;
    QPushButton* estimateButton_ = nullptr;
    QLabel* estimateLabel_ = nullptr;
    QLineEdit* correctionNoteEdit_ = nullptr;
    QPushButton* keepCorrectionButton_ = nullptr;
    ChartPictureView* biasView_ = nullptr;
    QLineEdit* projectEdit_ = nullptr;
    QLineEdit* companyEdit_ = nullptr;
    QPlainTextEdit* notesEdit_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    QLabel* statusLine_ = nullptr;

    bool editingZero_ = false;
    bool queried_ = false;
    // The query behind everything shown.
    QString hole_;
    Monitoring::Period period_;
    Monitoring::Series measured_;         // as md holds it
    std::vector<Correction> corrections_; // in force for the hole
    Monitoring::SeriesChecksums checksums_;
    ChecksumLimit checksumLimit_;
    // The estimate shown on the bias page, of measured_.surveys[estimateSurvey_].
    std::optional<BiasShift::Estimate> estimate_;
    int estimateSurvey_ = -1;
    Monitoring::Series series_;
    Monitoring::Summary summary_;
    Monitoring::WarningLevels levels_;
    Monitoring::TimeChartData timeData_;
};
