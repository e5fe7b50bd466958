/*
 * Writes a SheetExport to an .xlsx workbook with libxlsxwriter and opens it with the desktop's
 * application. exportToSpreadsheet makes the export folder, picks a fresh file name, calls write,
 * and reports either the writer's failure or a failure to open. write parses the heading ranges,
 * sets column formats and widths, and writes the headings and then the rows, removing the file on
 * any error.
 */
#include "SheetExport.h"

#include "common/Clock.h"
#include "common/NumberText.h"
#include "ui/DesktopOpener.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <charconv>
#include <vector>

#include <xlsxwriter.h>

#if defined(__unix__) || defined(__APPLE__)
#include <locale.h>
#endif

namespace {

const QString kStartFailed = QStringLiteral("初始化EXCEL错误，可能没有安装EXCEL！");

// The writer prints numbers and column widths with printf, which follows the numeric
// locale; a decimal comma would corrupt the workbook. Switch this thread to the C
// numeric conventions while writing.
class CNumericLocale {
public:
#if defined(__unix__) || defined(__APPLE__)
    // Each step can fail; the thread then keeps its current locale, the destructor does nothing,
    // and writing goes on.
    CNumericLocale() {
        locale_t base = duplocale(LC_GLOBAL_LOCALE);
        if (!base)
            return;
        // On success newlocale takes base over as part of c, so base must not be freed separately;
        // only the failure path frees it.
        c = newlocale(LC_NUMERIC_MASK, "C", base);
        if (!c) {
            freelocale(base);
            return;
        }
        previous = uselocale(c);
    }
    ~CNumericLocale() {
        if (c) {
            // The previous locale is restored first because c must not be freed while the thread
            // still uses it.
            uselocale(previous);
            freelocale(c);
        }
    }

    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c = nullptr;
    locale_t previous = nullptr;
#endif
};

struct Area {
    lxw_row_t firstRow = 0, lastRow = 0;
    lxw_col_t firstCol = 0, lastCol = 0;
    QByteArray text;
};

// "A1" or "A1:C3", 1-based in the text, 0-based in the result.
bool parseRange(const QString& range, Area& area) {
    // Up to three letters and up to seven digits per cell. A row number cannot start with 0, so a
    // row 0 in the text is rejected.
    static const QRegularExpression re(QStringLiteral(
        "^\\s*([A-Za-z]{1,3})([1-9][0-9]{0,6})(?::([A-Za-z]{1,3})([1-9][0-9]{0,6}))?\\s*$"));
    const QRegularExpressionMatch m = re.match(range);
    if (!m.hasMatch())
        return false;
    auto column = [](const QString& letters) {
        quint32 n = 0;
        for (QChar ch : letters)
            n = n * 26 + (ch.toUpper().unicode() - 'A' + 1);
        return n - 1;
    };
    area.firstCol = static_cast<lxw_col_t>(column(m.captured(1)));
    area.firstRow = m.captured(2).toUInt() - 1;
    if (m.hasCaptured(3)) {
        area.lastCol = static_cast<lxw_col_t>(column(m.captured(3)));
        area.lastRow = m.captured(4).toUInt() - 1;
    } else {
        area.lastCol = area.firstCol;
        area.lastRow = area.firstRow;
    }
    // A range written backwards, such as "C3:A1", is put in order as A1:C3.
    if (area.lastCol < area.firstCol)
        std::swap(area.lastCol, area.firstCol);
    if (area.lastRow < area.firstRow)
        std::swap(area.lastRow, area.firstRow);
    return true;
}

bool isGeneral(const QString& format) {
    return format.isEmpty() || format == kSheetGeneralFormat ||
           format.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
}

QString errorText(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

bool Spreadsheet::readsAsNumber(QStringView text, double& value) {
    const std::optional<double> v = NumberText::parseNumber(text);
    if (!v)
        return false;         // out of the spreadsheet's range too: it keeps such a text as text
    value = *v == 0 ? 0 : *v; // no negative zero
    return true;
}

QString Spreadsheet::write(const SheetExport& e, const QString& path) {
    // Kept for the whole write, workbook_close included, since that call is where the file's
    // contents are written out.
    CNumericLocale numericC;

    // rowOffset is the 1-based sheet row of the first data row, raised to at least 1. With
    // rowOffset 2 the rows start at row index 1, under a heading in row 1.
    const int offset = std::max(1, e.rowOffset);
    const lxw_row_t firstDataRow = static_cast<lxw_row_t>(offset - 1);

    std::vector<Area> areas;
    for (const SheetExport::Heading& h : e.headings) {
        Area a;
        // A bad range ends the export before any file is created.
        if (!parseRange(h.range, a))
            return QStringLiteral("Invalid cell range: %1").arg(h.range);
        a.text = h.text.toUtf8();
        areas.push_back(std::move(a));
    }
    std::stable_sort(areas.begin(), areas.end(),
                     [](const Area& a, const Area& b) { return a.firstRow < b.firstRow; });
    // Streaming row by row keeps memory flat for large tables; it needs every heading
    // to be a single row above the table, which is how all exports use them.
    const bool streaming = std::all_of(areas.begin(), areas.end(), [&](const Area& a) {
        return a.firstRow == a.lastRow && a.lastRow < firstDataRow;
    });

    lxw_workbook_options options{};
    // In constant-memory mode the writer flushes each row once a later row is started, so earlier
    // rows can no longer be written. That is why headings must be sorted and lie above the data.
    options.constant_memory = streaming ? LXW_TRUE : LXW_FALSE;
    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook)
        return errorText(LXW_ERROR_MEMORY_MALLOC_FAILED);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        workbook_close(workbook);
        QFile::remove(path);
        return errorText(streaming ? LXW_ERROR_CREATING_TMPFILE : LXW_ERROR_MEMORY_MALLOC_FAILED);
    }

    // Column formats: the cells written get the column's format too, because a cell
    // stored in the file carries its own style (General when none is given) whatever
    // the format of its column.
    int columns = 0;
    // Columns to set up: the widest row, widened to any column that has a format or width key,
    // with keys capped at LXW_COL_MAX.
    for (const QStringList& row : e.rows)
        columns = std::max(columns, int(row.size()));
    const int described = int(LXW_COL_MAX); // keys beyond the sheet's columns are ignored
    for (auto it = e.columnFormat.cbegin(); it != e.columnFormat.cend(); ++it)
        columns = std::max(columns, std::min(it.key() + 1, described));
    for (auto it = e.columnWidth.cbegin(); it != e.columnWidth.cend(); ++it)
        columns = std::max(columns, std::min(it.key() + 1, described));

    QHash<QString, lxw_format*> formats;
    std::vector<lxw_format*> columnFormat(columns, nullptr);
    std::vector<char> textColumn(columns, 0);
    lxw_error error = LXW_NO_ERROR;
    for (int j = 0; j < columns && error == LXW_NO_ERROR; ++j) {
        const QString code = e.columnFormat.value(j);
        if (!isGeneral(code)) {
            lxw_format*& f = formats[code];
            if (!f) {
                f = workbook_add_format(workbook);
                format_set_num_format(f, code.toUtf8().constData());
            }
            columnFormat[j] = f;
            textColumn[j] = code == kSheetTextFormat;
        }
        const auto width = e.columnWidth.constFind(j);
        // A column needs worksheet_set_column only for a format or a width; a format without a
        // width keeps the default width.
        if (columnFormat[j] || width != e.columnWidth.cend())
            error = worksheet_set_column(sheet, lxw_col_t(j), lxw_col_t(j),
                                         width != e.columnWidth.cend() ? double(*width)
                                                                       : LXW_DEF_COL_WIDTH,
                                         columnFormat[j]);
    }

    if (!areas.empty() && error == LXW_NO_ERROR) {
        lxw_format* centred = workbook_add_format(workbook);
        format_set_align(centred, LXW_ALIGN_CENTER);
        for (const Area& a : areas) {
            if (a.firstRow == a.lastRow && a.firstCol == a.lastCol)
                error = worksheet_write_string(sheet, a.firstRow, a.firstCol, a.text.constData(),
                                               centred);
            else
                error = worksheet_merge_range(sheet, a.firstRow, a.firstCol, a.lastRow, a.lastCol,
                                              a.text.constData(), centred);
            if (error != LXW_NO_ERROR)
                break;
        }
    }

    // The loop stops at the first error. The inner break skips the rest of the row, and the outer
    // condition then ends the loop.
    for (qsizetype r = 0; r < e.rows.size() && error == LXW_NO_ERROR; ++r) {
        const lxw_row_t sheetRow = firstDataRow + lxw_row_t(r);
        const QStringList& row = e.rows[r];
        for (qsizetype j = 0; j < row.size(); ++j) {
            const QString& raw = row[j];
            const QString text = e.trimCells ? raw.trimmed() : raw;
            lxw_format* format = columnFormat[j];
            double number = 0;
            // For example "12.5" in a column without the text format is stored as the number 12.5,
            // while in a text column it stays a string.
            if (!textColumn[j] && readsAsNumber(text, number))
                error = worksheet_write_number(sheet, sheetRow, lxw_col_t(j), number, format);
            else
                error = worksheet_write_string(sheet, sheetRow, lxw_col_t(j),
                                               text.toUtf8().constData(), format);
            if (error != LXW_NO_ERROR)
                break;
        }
    }

    // The workbook is closed even after an error so the writer releases it. The first error is
    // kept in preference to the close result.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        QFile::remove(path);
        return errorText(error);
    }
    return {};
}

QString Spreadsheet::exportFolder() {
    // Not the temporary folder: a spreadsheet's plain Save writes back into this file,
    // so it is the user's work from then on and must stay where documents stay.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return documents + QStringLiteral("/仪器数据导出");
}

QString Spreadsheet::newWorkbookPath(const QString& title) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString name;
    // The title is trimmed and cut to 80 characters. Each control character or forbidden character
    // becomes '_', so "A/B:1" becomes "A_B_1".
    for (QChar ch : title.trimmed().left(80))
        name += (ch.unicode() < 0x20 || forbidden.contains(ch)) ? QChar(u'_') : ch;
    // A title that is empty after trimming falls back to a fixed name.
    if (name.isEmpty())
        name = QStringLiteral("导出");
    const QString stem = exportFolder() + u'/' + name + u'_' +
                         Clock::now().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    // Two exports within one second must not overwrite a workbook still open.
    QString path = stem + QStringLiteral(".xlsx");
    // The first name has no number; after that "(2)", "(3)" and so on go before the suffix until a
    // name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("(%1).xlsx").arg(n);
    return path;
}

void Spreadsheet::installOpener(std::function<bool(const QString&)> replacement) {
    DesktopOpener::install(std::move(replacement));
}

QString exportToSpreadsheet(const SheetExport& e) {
    QDir().mkpath(Spreadsheet::exportFolder());
    QString path = Spreadsheet::newWorkbookPath(e.title);
    const QString error = Spreadsheet::write(e, path);
    if (!error.isEmpty()) {
        // The user's line first, as the database messages do; the writer's own text, in
        // English, only as the reason below it.
        ErrorReport::show(QStringLiteral("表格“%1”没有导出，工作簿没有写成。工作簿文件：%2")
                              .arg(e.title.trimmed().isEmpty() ? QStringLiteral("数据") : e.title,
                                   QDir::toNativeSeparators(path)) +
                          u'\n' + error);
        return {};
    }
    // Even when no application opens the workbook, it stays written and its path is returned; only
    // the message tells the user.
    if (!DesktopOpener::open(path))
        Dialogs::get().error(kStartFailed + u'\n' + QDir::toNativeSeparators(path),
                             QStringLiteral("Error"));
    return path;
}

SheetExport downloadGridExport(const QList<QStringList>& gridRows) {
    SheetExport e;
    e.rows = gridRows;
    // Data starts in sheet row 2, leaving row 1 for the heading merged over A1:C1.
    e.rowOffset = 2;
    e.trimCells = true;
    e.title = QStringLiteral("下载数据");
    e.headings = {{QStringLiteral("A1:C1"), QStringLiteral("数据")}};
    if (gridRows.isEmpty())
        return e;
    // Widths and formats follow the captions of the title row, matched after trimming; columns
    // with other captions keep the default width and the General format.
    const QStringList& titles = gridRows.first();
    for (int j = 0; j < titles.size(); ++j) {
        const QString t = titles[j].trimmed();
        if (t == u"时间")
            e.columnWidth[j] = 11;
        else if (t == u"序号")
            e.columnWidth[j] = 6;
        else if (t == u"X方向" || t == u"Y方向")
            e.columnWidth[j] = 14;
        else if (t == u"测点编号" || t == u"传感器编号") {
            e.columnWidth[j] = 12;
            // The text format makes write store these cells as strings even when they read as
            // numbers.
            e.columnFormat[j] = kSheetTextFormat;
        } else if (t == u"孔深" || t == u"深度")
            e.columnWidth[j] = 7;
    }
    return e;
}
