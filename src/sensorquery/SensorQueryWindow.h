#pragma once
// The sensor query window "非测斜仪数据查询": the user ticks sensors, chooses a period and
// sees their readings as a table (which can be exported and pruned) or as value–time
// curves. It borrows the main window's database connection and settings file; the main
// window creates it per opening, shows it modally and destroys it on closing.
//
// Tests reach the controls through findChild by object name.
#include "sensorquery/CurveChart.h"
#include "sensorquery/SensorQuery.h"

#include <QDialog>
#include <QImage>
#include <vector>

class QAction;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class ChartPictureView;
class Database;
class SettingsFile;
class StringGrid;

class SensorQueryWindow : public QDialog {
    Q_OBJECT
public:
    // db: the main connection; settings: the main window's settings file; programFolder
    // ends in '/' and receives the chart folder "曲线图".
    SensorQueryWindow(Database& db, SettingsFile& settings, const QString& programFolder,
                      QWidget* parent = nullptr);
    ~SensorQueryWindow() override;

    // What belongs to the program run rather than to one opening of the window: whether the
    // shown table and chart are out of date, and the grid and read-out settings of the
    // chart. All off when the program starts.
    struct RunState {
        bool tableStale = false;
        bool chartStale = false;
        bool showGrid = false;
        bool showReadout = false;
    };
    static RunState& runState();

    // Ticks or unticks an item the way the user does (the tick change runs).
    void setTicked(int index, bool ticked);

    // The chart of the last drawing.
    const ChartData& chartData() const { return chart_; }
    // The folder that "保存图片" saves into.
    QString chartFolder() const;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void onTickChanged();
    void onSelectAll();
    void onClearAll();
    void onPeriodChanged();
    void onShowTable();
    void onDeleteRows();
    void onExport();

    void onDraw();
    void onQuantityChanged();
    void onToggleGrid();
    void onToggleReadout();
    void onChartMouseMove(QPoint pos);
    void onSaveChart();

private:
    // Which page the tool bar serves: nothing yet, the table or the chart.
    enum class Shown { Nothing, Table, Chart };

    // The quantity of the chosen radio button, its caption and the unit beside it.
    struct QuantityChoice {
        SensorQuery::Quantity quantity;
        QString caption;
        QString unit;
    };
    QuantityChoice chosenQuantity() const;

    void buildTopStrip(QWidget* strip);
    void buildPages();
    void fillSensorList();
    void prepareFirstShow();
    void markTableAndChartStale();
    void setToolState(Shown shown);
    void setPickerDates(const QString& minTime, const QString& maxTime);
    // The sensor numbers of the ticked items, in list order.
    QStringList tickedNumbers() const;
    SensorQuery::Period period() const;
    // Validates the choices for "数据" and "图形"; false (after its message) when they fail.
    bool validateChoices();

    void fillTable();
    void deleteSelectedRows();
    void collectAndDraw();
    void redrawChart();
    void saveChart();

    Database& db_;
    SettingsFile& settings_;
    QString programFolder_;
    bool shown_ = false;

    QGroupBox* periodGroup_ = nullptr;
    QDateTimeEdit* startPicker_ = nullptr;
    QDateTimeEdit* endPicker_ = nullptr;
    QGroupBox* sensorGroup_ = nullptr;
    QListWidget* sensorList_ = nullptr;
    QPushButton* selectAllButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QGroupBox* quantityGroup_ = nullptr;
    QRadioButton* data1Radio_ = nullptr;
    QRadioButton* data2Radio_ = nullptr;
    QRadioButton* temperatureRadio_ = nullptr;
    QLineEdit* data1UnitEdit_ = nullptr;
    QLineEdit* data2UnitEdit_ = nullptr;
    QLineEdit* temperatureUnitEdit_ = nullptr;
    QPushButton* tableButton_ = nullptr;
    QPushButton* drawButton_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QAction* gridAction_ = nullptr;
    QAction* readoutAction_ = nullptr;
    QAction* saveChartAction_ = nullptr;
    QAction* exportAction_ = nullptr;
    QAction* deleteRowsAction_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* tablePage_ = nullptr;
    QWidget* chartPage_ = nullptr;
    StringGrid* readingsGrid_ = nullptr;
    ChartPictureView* chartView_ = nullptr;
    QLabel* readoutValue_ = nullptr;
    QLabel* readoutTime_ = nullptr;

    // The identity of the reading shown in each table row (index = grid row), so that a
    // deletion removes exactly that reading; an emptied row has none.
    struct RowKey {
        qint64 rowId = 0;
        QString number;
        QString time;
        bool valid = false;
    };
    std::vector<RowKey> rowKeys_;

    ChartData chart_;
    bool chartDrawn_ = false;
};
