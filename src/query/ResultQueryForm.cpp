/*
 * Builds the controls of the result query dialog and keeps pointers to them in the struct's public
 * fields, which the window then connects. The constructor runs buildMenu, buildBand and buildPages
 * in that order and stacks the menu bar, a fixed-height band of three groups and the page stack
 * into one margin-free vertical layout. Each widget has a Qt parent (the window, band, group or
 * page stack), so the parent deletes it; the struct only points at them. The hole-text function is
 * handed on to the zero-survey group, which calls it whenever it needs the current hole.
 */
#include "query/ResultQueryForm.h"

#include "corrections/ApplySetting.h"
#include "query/ProfileChartPage.h"
#include "query/ZeroSurveyGroup.h"
#include "ui/DatePicker.h"
#include "ui/StringGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Creates a parented push button with an object name, so the window can find it by that name.
QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}
} // namespace

ResultQueryForm::ResultQueryForm(QDialog* window, SettingsFile& settings,
                                 std::function<QString()> holeText) {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenu(window);
    // buildMenu must come first: menuBar is null until it has run.
    layout->setMenuBar(menuBar);
    auto* band = new QWidget(window);
    // A fixed height lets the page stack, added with stretch 1, take all the height the menu and
    // band leave.
    band->setFixedHeight(136);
    buildBand(band, settings, std::move(holeText));
    layout->addWidget(band);
    buildPages(window);
    layout->addWidget(pages, 1);
}

void ResultQueryForm::buildMenu(QDialog* window) {
    menuBar = new QMenuBar(window);
    QMenu* menu = menuBar->addMenu(QStringLiteral("【操作】"));
    coordinatesMenu = menu->addAction(QStringLiteral("显示坐标"));
    coordinatesMenu->setObjectName(QStringLiteral("N2"));
    coordinatesMenu->setCheckable(true);
    saveChartMenu = menu->addAction(QStringLiteral("保存图形"));
    saveChartMenu->setObjectName(QStringLiteral("N_SaveP"));
    printChartMenu = menu->addAction(QStringLiteral("打印图形"));
    printChartMenu->setObjectName(QStringLiteral("N_PrintP"));
    menu->addSeparator();
    monitoringMenu = menu->addAction(QStringLiteral("测孔监测分析"));
    monitoringMenu->setObjectName(QStringLiteral("N_Monitor"));
}

void ResultQueryForm::buildBand(QWidget* band, SettingsFile& settings,
                                std::function<QString()> holeText) {
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(6);

    auto* queryGroup = new QGroupBox(QStringLiteral("查询参数"), band);
    queryGroup->setFixedWidth(250);
    {
        auto* g = new QGridLayout(queryGroup);
        g->addWidget(new QLabel(QStringLiteral("开始时间："), queryGroup), 0, 0);
        startPicker = new DatePicker(QStringLiteral("DatePStart"), queryGroup);
        g->addWidget(startPicker, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("结束时间："), queryGroup), 1, 0);
        endPicker = new DatePicker(QStringLiteral("DatePEnd"), queryGroup);
        g->addWidget(endPicker, 1, 1);
        holeLabel = new QLabel(queryGroup);
        holeLabel->setObjectName(QStringLiteral("Label1"));
        g->addWidget(holeLabel, 2, 0);
        holeBox = new QComboBox(queryGroup);
        holeBox->setObjectName(QStringLiteral("ComboBox1"));
        // Editable so a hole name can be typed. NoInsert keeps typed text out of the list; the
        // window reads currentText, so a typed name still works.
        holeBox->setEditable(true);
        holeBox->setInsertPolicy(QComboBox::NoInsert);
        g->addWidget(holeBox, 2, 1);
    }
    row->addWidget(queryGroup);

    // The function is moved in here and not used again in this constructor.
    zeroGroup = new ZeroSurveyGroup(settings, std::move(holeText), band);
    zeroGroup->setFixedWidth(330);
    row->addWidget(zeroGroup);

    auto* actionGroup = new QGroupBox(band);
    {
        auto* v = new QVBoxLayout(actionGroup);
        auto* buttons = new QHBoxLayout();
        rawButton = makeButton(QStringLiteral("原始数据"), QStringLiteral("BitBtn4"), actionGroup);
        queryButton =
            makeButton(QStringLiteral("处理数据"), QStringLiteral("BitBtn1"), actionGroup);
        chartButton = makeButton(QStringLiteral("图形"), QStringLiteral("BitBtn3"), actionGroup);
        // The three buttons get the same fixed 90×30 size and sit left to right in the order
        // listed.
        for (QPushButton* b : {rawButton, queryButton, chartButton}) {
            b->setFixedSize(90, 30);
            buttons->addWidget(b);
        }
        applyCorrectionsBox = new QCheckBox(QStringLiteral("应用修正"), actionGroup);
        applyCorrectionsBox->setObjectName(QStringLiteral("applyCorrectionsBox"));
        // The choice made last time, in this window or the monitoring window.
        applyCorrectionsBox->setChecked(Corrections::applyRemembered(settings));
        buttons->addWidget(applyCorrectionsBox);
        // The stretch keeps the buttons and the check box packed to the left of the row.
        buttons->addStretch(1);
        v->addLayout(buttons);
        auto* tools = new QToolBar(actionGroup);
        tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Unlike NoContextMenu, this also stops a right-click on the toolbar from being passed on
        // to the group behind it.
        tools->setContextMenuPolicy(Qt::PreventContextMenu);
        // Returns the action so the caller can keep the pointer and set flags such as checkable.
        const auto add = [tools](const QString& text, const QString& name) {
            QAction* a = tools->addAction(text);
            a->setObjectName(name);
            return a;
        };
        coordinatesTool = add(QStringLiteral("显示坐标"), QStringLiteral("tb_xzb"));
        // Checkable like its menu twin; the window keeps both in the same state through
        // setCoordinates.
        coordinatesTool->setCheckable(true);
        saveChartTool = add(QStringLiteral("保存图片"), QStringLiteral("tb_xsave"));
        exportTool = add(QStringLiteral("导出EXCEL"), QStringLiteral("tb_xexcel"));
        saveAmendmentsTool = add(QStringLiteral("保存修改"), QStringLiteral("tb_csavedata"));
        deleteRowsTool = add(QStringLiteral("删除行"), QStringLiteral("ToolButton1"));
        v->addWidget(tools);
        v->addStretch(1);
    }
    // With the query group fixed at 250 and the zero group at 330, stretch 1 gives this group the
    // rest of the band's width.
    row->addWidget(actionGroup, 1);
}

void ResultQueryForm::buildPages(QWidget* window) {
    pages = new QStackedWidget(window);
    pages->setObjectName(QStringLiteral("Notebook1"));
    dataPage = new QWidget(pages);
    dataPage->setObjectName(QStringLiteral("data"));
    {
        auto* v = new QVBoxLayout(dataPage);
        v->setContentsMargins(0, 0, 0, 0);
        grid = new StringGrid(dataPage);
        grid->setObjectName(QStringLiteral("StringGrid2"));
        grid->setRowSelect(true);
        // One block of rows: the deletion takes the rows from the first selected to the last.
        grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
        QFont f = grid->font();
        f.setPixelSize(11);
        grid->setFont(f);
        v->addWidget(grid);
    }
    chartPage = new ProfileChartPage(pages);
    // The first page added becomes the current one, so the grid page shows first; the window
    // switches pages with setCurrentWidget, so the order sets only where it starts.
    pages->addWidget(dataPage);
    pages->addWidget(chartPage);
}
