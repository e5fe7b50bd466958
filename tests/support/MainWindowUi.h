/*
 * Resolves the main window's actions, boxes, labels and grid by object name into a struct of plain
 * pointers, so tests drive the real widgets. child() does each lookup, and ui() builds the struct
 * from a widget or from anything that dereferences to one. chooseSurveyDownload fills the
 * selection boxes through that struct. The pointers are not owned and are only valid while the
 * window lives.
 */
#pragma once
// The main window's controls for tests, looked up by object name, so tests click and
// type on the same widgets a user does without the window exposing its members.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QWidget>
#include <type_traits>

#include "ui/StringGrid.h"

namespace TestSupport {

// findChild searches all descendants and also checks the type, so a name carried by an object of
// another class counts as missing. The assert works only in debug builds; otherwise a missing name
// yields a null pointer.
template <class T> T* child(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    Q_ASSERT_X(found, "TestSupport::child", name);
    return found;
}

struct MainWindowUi {
    // Every name is looked up each time a MainWindowUi is built, so one renamed object makes every
    // test that builds the struct fail here.
    explicit MainWindowUi(const QWidget& w)
        : toolBar(child<QToolBar>(w, "ToolBar1")), saveTool(child<QAction>(w, "tb_save")),
          exportTool(child<QAction>(w, "tb_excel")), processTool(child<QAction>(w, "tb_dealCX")),
          resultQueryTool(child<QAction>(w, "tb_queryCX")),
          sensorQueryTool(child<QAction>(w, "tb_queryF")),
          sensorNamesTool(child<QAction>(w, "tb_OtherName")),
          boreholesTool(child<QAction>(w, "tb_holdset")), manualTool(child<QAction>(w, "tb_show")),
          saveAction(child<QAction>(w, "N_save")), exportAction(child<QAction>(w, "n_excel")),
          processAction(child<QAction>(w, "N_deal")),
          sensorQueryAction(child<QAction>(w, "N_queryF")),
          resultQueryAction(child<QAction>(w, "N_queryCX")),
          sensorNamesAction(child<QAction>(w, "N_othername")),
          boreholesAction(child<QAction>(w, "N_holdset")),
          readClockAction(child<QAction>(w, "N_Rtime")), setClockAction(child<QAction>(w, "N9")),
          clearBoxAction(child<QAction>(w, "N_clear")), aboutAction(child<QAction>(w, "N_about")),
          manualAction(child<QAction>(w, "N_show")), exitAction(child<QAction>(w, "N7")),
          selectionStrip(child<QWidget>(w, "Panel2")), instrumentLabel(child<QLabel>(w, "Label2")),
          instrumentBox(child<QComboBox>(w, "ComboBox2")),
          dataTypeLabel(child<QLabel>(w, "Label3")), dataTypeBox(child<QComboBox>(w, "ComboBox3")),
          portLabel(child<QLabel>(w, "Label1")), portBox(child<QComboBox>(w, "ComboBox1")),
          probeLabel(child<QLabel>(w, "Label5")), probeBox(child<QComboBox>(w, "ComboBox5")),
          lValueLabel(child<QLabel>(w, "Label4")), lValueBox(child<QComboBox>(w, "ComboBox4")),
          downloadButton(child<QPushButton>(w, "BitBtn1")),
          downloadGrid(child<StringGrid>(w, "StringGrid2")),
          gridExportAction(child<QAction>(w, "Excel2")), blankRowAction(child<QAction>(w, "N2")),
          busyNotice(child<QLabel>(w, "Panel4")) {}

    // The ...Tool and ...Action members are looked up under different names, so they are distinct
    // QAction objects.
    QToolBar* toolBar;
    QAction* saveTool;
    QAction* exportTool;
    QAction* processTool;
    QAction* resultQueryTool;
    QAction* sensorQueryTool;
    QAction* sensorNamesTool;
    QAction* boreholesTool;
    QAction* manualTool;
    QAction* saveAction;
    QAction* exportAction;
    QAction* processAction;
    QAction* sensorQueryAction;
    QAction* resultQueryAction;
    QAction* sensorNamesAction;
    QAction* boreholesAction;
    QAction* readClockAction;
    QAction* setClockAction;
    QAction* clearBoxAction;
    QAction* aboutAction;
    QAction* manualAction;
    QAction* exitAction;
    QWidget* selectionStrip;
    QLabel* instrumentLabel;
    QComboBox* instrumentBox;
    QLabel* dataTypeLabel;
    QComboBox* dataTypeBox;
    QLabel* portLabel;
    QComboBox* portBox;
    QLabel* probeLabel;
    QComboBox* probeBox;
    QLabel* lValueLabel;
    QComboBox* lValueBox;
    QPushButton* downloadButton;
    StringGrid* downloadGrid;
    QAction* gridExportAction;
    QAction* blankRowAction;
    QLabel* busyNotice;
};

// Overload for a widget, or any object derived from QWidget, passed by reference.
inline MainWindowUi ui(const QWidget& w) {
    return MainWindowUi(w);
}
// For pointers and smart pointers. Without the requires clause, a QWidget subclass passed by
// reference would match this template exactly, beat the base-class conversion of the overload
// above and fail at *pointer.
template <class P>
requires(!std::is_base_of_v<QWidget, P>) MainWindowUi ui(const P& pointer) {
    return MainWindowUi(*pointer);
}

// With the window shown: adds `port` to the port box and picks the inclinometer's surveys
// with the sliding probe, as a user does before pressing 下载数据.
inline void chooseSurveyDownload(const QWidget& w, const QString& port) {
    // Building the struct here means a missing object name asserts before any box is touched.
    const MainWindowUi u(w);
    u.portBox->addItem(port);
    // The port just added is the last item, so its index is count() - 1.
    u.portBox->setCurrentIndex(u.portBox->count() - 1);
    // Each box gets its text and then a hand-emitted textActivated, because Qt emits that signal
    // only for user interaction, not for setCurrentText.
    for (auto [box, text] : {std::pair{u.instrumentBox, QStringLiteral("QLTV-5200综合测斜仪")},
                             {u.dataTypeBox, QStringLiteral("测斜数据")},
                             {u.probeBox, QStringLiteral("滑动综合探头")}}) {
        box->setCurrentText(text);
        // Emitted whether or not setCurrentText found a matching item, so slots see the text even
        // if the box did not change.
        emit box->textActivated(text);
    }
}

} // namespace TestSupport
