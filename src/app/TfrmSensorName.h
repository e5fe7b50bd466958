#pragma once
// The alias window: names for sensor numbers (AliasMode 1, section "传感器名称") or borehole
// names for point numbers (any other mode, section "测孔名称" and table ma). Created per
// opening, shown modally, destroyed on closing; every opening reads the section afresh.
#include <QDialog>
#include <QString>

#include "ui/StringGrid.h"

class QPushButton;
class Database;
class SettingsFile;

class TfrmSensorName : public QDialog {
    Q_OBJECT
public:
    // Rows of the grid, title row included.
    static constexpr int kSensorRows = 200;
    static constexpr int kBoreholeRows = 300;

    // aliasMode 1: sensor names; anything else: borehole names. The database and the
    // settings file are the main window's and must outlive the window.
    TfrmSensorName(int aliasMode, Database& db, SettingsFile& settings, QWidget* parent = nullptr);
    ~TfrmSensorName() override;

    int AliasMode() const { return aliasMode_; }
    bool sensorMode() const { return aliasMode_ == 1; }
    // "传感器名称" or "测孔名称".
    QString section() const;

    StringGrid* StringGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "保存"
    QPushButton* BitBtn2 = nullptr; // "清空"
    QPushButton* Button1 = nullptr; // "导出"

public slots:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    // Mode 2: ma and the section together, or neither. False after a reported failure.
    bool saveBoreholes(const QList<QPair<QString, QString>>& entries);

    int aliasMode_;
    Database& db_;
    SettingsFile& settings_;
    bool shown_ = false;
};
