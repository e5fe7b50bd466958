#pragma once
// The controls of the result query window, laid out: the menu "【操作】", the band across the
// top with the groups "查询参数" and "查看参照偏移量" and the group of buttons and tools, and
// the two pages (grid and chart). It only builds; the window connects and runs them.
#include <QString>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QMenuBar;
class QPushButton;
class QStackedWidget;
class QWidget;
class DatePicker;
class ProfileChartPage;
class SettingsFile;
class StringGrid;
class ZeroSurveyGroup;

struct ResultQueryForm {
    // Builds every control into the window's layout.
    ResultQueryForm(QDialog* window, SettingsFile& settings, std::function<QString()> holeText);

    QMenuBar* menuBar = nullptr;
    QAction* coordinatesMenu = nullptr;
    QAction* saveChartMenu = nullptr;
    QAction* printChartMenu = nullptr;
    QAction* monitoringMenu = nullptr;

    DatePicker* startPicker = nullptr;
    DatePicker* endPicker = nullptr;
    QLabel* holeLabel = nullptr;
    QComboBox* holeBox = nullptr;
    ZeroSurveyGroup* zeroGroup = nullptr;
    QPushButton* rawButton = nullptr;
    QPushButton* queryButton = nullptr;
    QPushButton* chartButton = nullptr;
    QCheckBox* applyCorrectionsBox = nullptr;
    QAction* coordinatesTool = nullptr;
    QAction* saveChartTool = nullptr;
    QAction* exportTool = nullptr;
    QAction* saveAmendmentsTool = nullptr;
    QAction* deleteRowsTool = nullptr;

    QStackedWidget* pages = nullptr;
    QWidget* dataPage = nullptr;
    StringGrid* grid = nullptr;
    ProfileChartPage* chartPage = nullptr;

private:
    void buildMenu(QDialog* window);
    void buildBand(QWidget* band, SettingsFile& settings, std::function<QString()> holeText);
    void buildPages(QWidget* window);
};
