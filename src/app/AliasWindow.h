#pragma once
// The alias window: names for sensor numbers (section "传感器名称") or borehole names
// for point numbers (section "测孔名称" and table ma). Created per
// opening, shown modally, destroyed on closing; every opening reads the section afresh.
#include <QDialog>
#include <QString>

#include "ui/StringGrid.h"

class QPushButton;
class Database;
class SettingsFile;

class AliasWindow : public QDialog {
    Q_OBJECT
public:
    // Rows of the grid, title row included.
    static constexpr int kSensorRows = 200;
    static constexpr int kBoreholeRows = 300;

    enum class Mode { SensorNames, Boreholes };

    // The database and the settings file are the main window's and must outlive the window.
    AliasWindow(Mode mode, Database& db, SettingsFile& settings, QWidget* parent = nullptr);
    ~AliasWindow() override;

    Mode mode() const { return mode_; }
    bool sensorMode() const { return mode_ == Mode::SensorNames; }
    // "传感器名称" or "测孔名称".
    QString section() const;

private slots:
    void onSave();
    void onClear();
    void onExport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadSection();
    void initialise();
    // Mode 2: ma and the section together, or neither. False after a reported failure.
    bool saveBoreholes(const QList<QPair<QString, QString>>& entries);

    StringGrid* nameGrid = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* exportButton = nullptr;
    Mode mode_;
    Database& db_;
    SettingsFile& settings_;
    bool shown_ = false;
    // How many leading entries of the section the grid holds: a save or clear
    // replaces those and leaves every other line of the file alone.
    qsizetype shownEntries_ = 0;
};
