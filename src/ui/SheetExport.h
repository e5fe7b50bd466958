#pragma once
// The one spreadsheet exporter of the application. Every table the user can export
// (download grid, alias names, results, raw readings, sensor data) is described as a
// SheetExport, written as a real .xlsx workbook into the user's documents folder and
// handed to the desktop's spreadsheet application, where the user inspects, edits and
// saves it. Workbooks are never deleted: once saved there they are the user's work.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>

struct SheetExport {
    // Title row first; rows may have different lengths. Every row is written, blank
    // rows included, so that the sheet keeps the grid's row positions.
    QList<QStringList> rows;
    // Grid row r lands in sheet row r + rowOffset (1-based sheet rows).
    int rowOffset = 1;
    // 0-based grid column -> number format: "@" (text: written exactly as it stands,
    // leading zeros kept) or "G/通用格式" (general: texts that read as numbers become
    // numbers). A column not named here is general.
    QHash<int, QString> columnFormat;
    // 0-based grid column -> width in the spreadsheet's character units.
    QHash<int, int> columnWidth;
    // Texts put into merged, horizontally centred ranges such as "A1:C1".
    struct Heading {
        QString range;
        QString text;
    };
    QList<Heading> headings;
    // Remove leading and trailing blanks from every cell text.
    bool trimCells = false;
    // What was exported; names the workbook file ("下载数据_2026-12-12_153005.xlsx").
    QString title;
};

inline const QString kSheetTextFormat = QStringLiteral("@");
inline const QString kSheetGeneralFormat = QStringLiteral("G/通用格式");

// Writes the workbook, opens it with the desktop's spreadsheet application and reports
// failures itself: a write failure through the general error report (in Chinese, naming
// the table and the file, with the writer's text on the line below), a failure to start
// an application with "初始化EXCEL错误，可能没有安装EXCEL！" (caption "Error") naming
// the file. Returns the path of the workbook written (also when it could not be opened,
// since it stays there for the user), empty when nothing was written.
QString exportToSpreadsheet(const SheetExport& e);

// The download grid's export: rows as in the grid, row 0 the titles. Titles are matched
// trimmed and whole ("X方向(mm)" is not "X方向").
SheetExport downloadGridExport(const QList<QStringList>& gridRows);

namespace Spreadsheet {
// Writes e to path; returns an empty string on success, else the writer's error text
// (nothing is left at path then).
QString write(const SheetExport& e, const QString& path);

// Whether the spreadsheet would read text typed into a general cell as a number:
// optional sign, digits with an optional decimal point, optional exponent, surrounding
// blanks ignored ("12.5", "-3", "1e3", " 7 ", "0012"); sets value when it does.
bool readsAsNumber(QStringView text, double& value);

// The folder that receives exported workbooks: "仪器数据导出" in the desktop's
// documents location (the home folder when the desktop names none).
QString exportFolder();
// A path for a new workbook of the given title made now (Clock::now()), not yet taken.
QString newWorkbookPath(const QString& title);

// Replaces the opener of written workbooks, which is DesktopOpener's (so this replaces
// the manual's opener too); an empty function restores the desktop one.
void installOpener(std::function<bool(const QString& path)> replacement);
} // namespace Spreadsheet
