#pragma once
// The sensor query window "非测斜仪数据查询": the user ticks sensors, chooses a period and
// sees their readings as a table (which can be exported and pruned) or as value–time
// curves. It borrows the main window's database connection and settings file; the main
// window creates it per opening, shows it modally and destroys it on closing.
#include "ui/StringGrid.h"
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
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolBar;
class Database;
class SettingsFile;

// The page "draw": shows the chart image at its top left and reports the mouse.
class TChartImage : public QWidget {
    Q_OBJECT
public:
    explicit TChartImage(QWidget* parent = nullptr);
    const QImage& picture() const { return picture_; }
    void setPicture(const QImage& image);

signals:
    void mouseMoved(QPoint pos);
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage picture_;
};

class TFrmqueryF : public QDialog {
    Q_OBJECT
public:
    // db: the main connection; settings: the main window's settings file; programFolder
    // ends in '/' and receives the chart folder "曲线图".
    TFrmqueryF(Database& db, SettingsFile& settings, const QString& programFolder,
               QWidget* parent = nullptr);
    ~TFrmqueryF() override;

    // What belongs to the program run rather than to one opening of the window: whether the
    // shown table and chart are out of date (the table and chart switches), and the grid and
    // read-out settings of the chart. All off when the program starts.
    struct RunState {
        bool tableSwitch = false;
        bool chartSwitch = false;
        bool grid = false;
        bool readout = false;
    };
    static RunState& runState();

    // Controls, named as the rest of the system refers to them.
    QGroupBox* GroupBox1 = nullptr; // "时间"
    QDateTimeEdit* DatePStart = nullptr;
    QDateTimeEdit* DatePEnd = nullptr;
    QGroupBox* GroupBox2 = nullptr; // "选择传感器"
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "全选"
    QPushButton* Button2 = nullptr; // "清除"
    QGroupBox* GroupBox3 = nullptr; // "作图数据"
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPushButton* BitData = nullptr;
    QPushButton* BitDraw = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* tb_grid = nullptr;
    QAction* tb_ZB = nullptr;
    QAction* tb_save = nullptr;
    QAction* tb_excel = nullptr;
    QAction* ToolButton1 = nullptr; // "删除行"
    QStackedWidget* PageControl1 = nullptr;
    QWidget* PageData = nullptr; // page "data"
    QWidget* PageDraw = nullptr; // page "draw"
    StringGrid* StringGrid1 = nullptr;
    TChartImage* Image1 = nullptr;
    QLabel* LabelValue = nullptr; // coordinate read-out
    QLabel* LabelTime = nullptr;

    // Ticks an item the way the user does (the tick change runs).
    void clickCheck(int index, bool checked);

    // The chart of the last drawing.
    const ChartData& chartData() const { return chart_; }
    // The folder that "保存图片" saves into.
    QString chartFolder() const;

public slots:
    void CheckListBox1ClickCheck();
    void Button1Click();
    void Button2Click();
    void DatePStartChange();
    void DatePEndChange();
    // Validates the choices for "数据" and "图形"; false (after its message) when they fail.
    bool check();
    void BitDataClick();
    void ToolButton1Click();
    void tb_excelClick();

    void BitDrawClick();
    void RB1Click();
    void RB2Click();
    void RB3Click();
    void tb_gridClick();
    void tb_ZBClick();
    void Image1MouseMove(QPoint pos);
    void tb_saveClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void buildTopStrip(QWidget* strip);
    void buildPages();
    void setBothSwitches();
    void setTableToolState();
    void setChartToolState();
    void setPickerDates(const QString& minTime, const QString& maxTime);
    QStringList tickedItems() const;
    SensorQuery::Period period() const;

    void listData();
    void deleteRows();
    void collectAndDraw();
    void drawpaint();
    void saveChart();

    Database& db_;
    SettingsFile& settings_;
    QString programFolder_;
    bool shown_ = false;
    bool settingFromCode_ = false;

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
