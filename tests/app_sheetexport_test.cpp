/*
 * Tests the spreadsheet export end to end: SheetExport descriptions built from download grids or
 * by hand are written as workbooks, read back, and checked cell by cell, together with file
 * naming, the desktop opener and the error dialogs. initTestCase points HOME at a temporary
 * folder, fixes the clock and replaces the opener with a recorder, so every export lands in a
 * known folder under a predictable name and opens nothing. init then empties the recorder and that
 * folder before each test. exportAndRead chains exportToSpreadsheet and TestSupport::readXlsx, and
 * the small helpers pick cells, types, formats and widths out of the JSON the reader returns.
 */
#include "common/Clock.h"
#include "support/TestSupport.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <xlsxwriter.h>

// Workbooks are read back by openpyxl (tests/support/read_xlsx.py), a reader that
// shares nothing with the writer, so that a cell type, format, width or merge the
// spreadsheet would see differently shows up here.
class SheetExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir tmp;
    // Interpreter found in initTestCase; every readXlsx call runs the reader with it.
    QString python;
    QStringList opened; // paths handed to the desktop opener
    // What the installed opener reports back; init resets it to true, and setting it false makes
    // the export see an opener failure.
    bool openerWorks = true;

    static QString tempDirFor(const QString& name) { return QDir::tempPath() + '/' + name; }

    // A missing ref yields an empty object, so value() of an unwritten cell is a null variant,
    // which the tests use to prove a cell is blank.
    static QJsonObject cell(const QJsonObject& book, const QString& ref) {
        return book["cells"].toObject()[ref].toObject();
    }
    static QVariant value(const QJsonObject& book, const QString& ref) {
        return cell(book, ref)["value"].toVariant();
    }
    static QString type(const QJsonObject& book, const QString& ref) {
        return cell(book, ref)["type"].toString();
    }
    static QString format(const QJsonObject& book, const QString& ref) {
        return cell(book, ref)["format"].toString();
    }
    // Width in character units, or 0 when the column keeps the default width.
    static double width(const QJsonObject& book, const QString& column) {
        const double w = book["widths"].toObject()[column].toDouble(0);
        // A missing column reads as 0, and a width within 0.05 of 8.4 also maps to 0; for example
        // 8.43 gives 0 while 12 stays 12.
        return qAbs(w - 8.4) < 0.05 ? 0 : w;
    }

    // Returns an empty string if either the export or the read-back fails, so callers need only
    // one emptiness check.
    QString exportAndRead(const SheetExport& e, QJsonObject& book) {
        QString path = exportToSpreadsheet(e);
        if (path.isEmpty() || !TestSupport::readXlsx(python, path, book))
            return {};
        return path;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp.isValid());
        // Exports go to the documents folder; keep them inside this test's folder.
        qputenv("HOME", QFile::encodeName(tmp.path()));
        // Cleared so that no configuration outside tmp can move the folder that the next line
        // checks.
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(Spreadsheet::exportFolder(), tmp.path() + "/Documents/仪器数据导出");
        // Every expected file name below carries this fixed time as its stamp.
        Clock::install([] { return QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)); });
        // Records each path and returns openerWorks, so no real program is started and tests can
        // assert exactly which paths were handed over.
        Spreadsheet::installOpener([this](const QString& path) {
            opened << path;
            return openerWorks;
        });
        python = TestSupport::pythonWithOpenpyxl();
        // Failing here in initTestCase stops every test, since none can read a workbook back
        // without openpyxl.
        QVERIFY2(!python.isEmpty(), "python3 with openpyxl (package python3-openpyxl) is needed");
    }
    void cleanupTestCase() {
        // Empty functions uninstall the test hooks so nothing outside this test keeps them.
        Spreadsheet::installOpener({});
        Clock::install({});
    }
    void init() {
        opened.clear();
        openerWorks = true;
        // Each test starts with no export folder; exportKeepsOldWorkbooks relies on this when it
        // counts exactly three files.
        QDir(Spreadsheet::exportFolder()).removeRecursively();
    }

    // Accepted forms are plain decimals with optional sign, exponent and surrounding blanks;
    // units, separators, inner blanks, hex, words, overflow and timestamps must stay text.
    void numberDetection_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("number");
        QTest::newRow("decimal") << "12.5" << true << 12.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("plus sign") << "+5" << true << 5.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("negative exponent") << "2.5E-2" << true << 0.025;
        QTest::newRow("surrounding blanks") << " 7 " << true << 7.0;
        QTest::newRow("leading zeros") << "0012" << true << 12.0;
        QTest::newRow("bare fraction") << ".5" << true << 0.5;
        QTest::newRow("trailing point") << "5." << true << 5.0;
        QTest::newRow("negative zero") << "-0.00" << true << 0.0;
        QTest::newRow("dashes") << "--" << false << 0.0;
        QTest::newRow("star") << "*" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks") << "   " << false << 0.0;
        QTest::newRow("sign only") << "-" << false << 0.0;
        QTest::newRow("point only") << "." << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("no mantissa") << "e5" << false << 0.0;
        QTest::newRow("unit") << "12mm" << false << 0.0;
        QTest::newRow("thousands separator") << "1,234" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("infinity word") << "inf" << false << 0.0;
        QTest::newRow("out of range") << "1e400" << false << 0.0;
        QTest::newRow("time") << "2018-09-04 13:05:22" << false << 0.0;
    }
    void numberDetection() {
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, number);
        // Preset so that a conversion that never writes the value cannot pass by accident.
        double value = -99;
        QCOMPARE(Spreadsheet::readsAsNumber(text, value), isNumber);
        if (isNumber) {
            QCOMPARE(value, number);
            // QCOMPARE treats -0.0 as equal to 0.0, so this extra check makes "-0.00" come back as
            // positive zero.
            QVERIFY(!std::signbit(value) || value != 0);
        }
    }

    // Each row gives a title, the width its column should get and whether it is forced to text;
    // titles carrying a unit suffix, and any other title, get neither.
    void downloadGridTitleRules_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("width"); // 0: none
        QTest::addColumn<bool>("text");
        QTest::newRow("time") << "       时间" << 11 << false;
        QTest::newRow("index") << "序号" << 6 << false;
        QTest::newRow("X") << " X方向 " << 14 << false;
        QTest::newRow("Y") << "Y方向" << 14 << false;
        QTest::newRow("point number") << " 测点编号" << 12 << true;
        QTest::newRow("sensor number") << "      传感器编号" << 12 << true;
        QTest::newRow("hole depth") << "孔深" << 7 << false;
        QTest::newRow("depth") << "深度" << 7 << false;
        QTest::newRow("X with unit") << "   X方向(mm)" << 0 << false;
        QTest::newRow("hole depth with unit") << " 孔深(m)" << 0 << false;
        QTest::newRow("depth with unit") << " 深度(m)" << 0 << false;
        QTest::newRow("hole") << "  测孔 " << 0 << false;
        QTest::newRow("value") << "  数据1" << 0 << false;
    }
    void downloadGridTitleRules() {
        QFETCH(QString, title);
        QFETCH(int, width);
        QFETCH(bool, text);
        // The column under test sits in the middle, so a rule applied to the wrong
        // column shows as well.
        const SheetExport e = downloadGridExport({{"a", title, "b"}, {"1", "2", "3"}});
        // value() gives 0 or an empty string for an absent key, which is how the "none" rows
        // match.
        QCOMPARE(e.columnWidth.value(1), width);
        QCOMPARE(e.columnFormat.value(1), text ? QString("@") : QString());
        // The size checks make sure that only column 1 got a rule and that the neighbours "a" and
        // "b" got nothing.
        QCOMPARE(e.columnWidth.size(), width ? 1 : 0);
        QCOMPARE(e.columnFormat.size(), text ? 1 : 0);
        // The grid's first row goes to sheet row 2, below the heading row, so data starts on row
        // 3.
        QCOMPARE(e.rowOffset, 2);
        QVERIFY(e.trimCells);
    }

    // The download grid as the decoders leave it, written, opened and read back.
    void downloadGridWorkbook_data() {
        QTest::addColumn<QList<QStringList>>("grid");
        QTest::addColumn<QStringList>("widths");    // "A=6": columns with a width
        QTest::addColumn<QString>("numberColumn");  // the text column of identifiers
        QTest::addColumn<QString>("generalColumn"); // a general column given "0012"

        // Blank rows sized to the ten titles, standing for the empty rows the decoders leave
        // between data rows.
        const QStringList blank10(10, QString());
        QTest::newRow("sensor layout")
            << QList<QStringList>{{"序号", "      传感器编号", "       时间", "传感器型号",
                                   "    传感器名称", "  数据1", "  单位1", "  数据2", "  单位2",
                                   "  温度"},
                                  {"1", "0012", "2018-09-04 13:05:22", "0012", " 钢筋计 ", " 12.5 ",
                                   "Hz", "-3", "με", "--"},
                                  blank10,
                                  {"3", "00000007", "2018-09-04 13:06:00", "7", "应变计", "1e3",
                                   "Hz", "0.000", "με", "*"},
                                  blank10}
            << QStringList{"A=6", "B=12", "C=11"} << "B"
            << "D";
        // Same idea as blank10, matching the eight survey titles.
        const QStringList blank8(8, QString());
        QTest::newRow("survey layout")
            << QList<QStringList>{{"序号", "  测孔 ", " 测点编号", "       时间", " 孔深(m)",
                                   " 深度(m)", "   X方向(mm)", "   Y方向(mm)"},
                                  {"1", "一号孔", "0012", "2018-09-04 13:05", "0012", " 12.5 ",
                                   "-3", "--"},
                                  blank8,
                                  {"3", "", "000007", "2018-09-04 13:05", "20", "1e3", "0.00", "*"},
                                  blank8}
            << QStringList{"A=6", "C=12", "D=11"} << "C"
            << "E";
    }
    void downloadGridWorkbook() {
        QFETCH(QList<QStringList>, grid);
        QFETCH(QStringList, widths);
        QFETCH(QString, numberColumn);
        QFETCH(QString, generalColumn);

        QJsonObject book;
        const QString path = exportAndRead(downloadGridExport(grid), book);
        QVERIFY(!path.isEmpty());
        // The opener was called exactly once, with the returned path.
        QCOMPARE(opened, QStringList{path});
        QCOMPARE(QFileInfo(path).fileName(), QString("下载数据_2026-12-12_153005.xlsx"));
        QCOMPARE(QFileInfo(path).absolutePath(), Spreadsheet::exportFolder());

        // "数据" merged and centred over the first three columns of row 1.
        QCOMPARE(book["merged"].toArray().toVariantList(), QVariantList{"A1:C1"});
        QCOMPARE(value(book, "A1").toString(), QString("数据"));
        QCOMPARE(cell(book, "A1")["align"].toString(), QString("center"));
        // Blank D1 shows the heading covers only the three merged columns.
        QVERIFY(value(book, "D1").isNull());

        // Titles trimmed in row 2, data from row 3.
        const int columns = int(grid[0].size());
        for (int j = 0; j < columns; ++j) {
            // Letters come from 'A' + j, which holds only while grids stay within 26 columns, as
            // both rows here do.
            const QString letter = QChar('A' + j);
            QCOMPARE(value(book, letter + "2").toString(), grid[0][j].trimmed());
        }

        // Widths: exactly the named columns.
        for (int j = 0; j < columns; ++j) {
            const QString letter = QChar('A' + j);
            int expected = 0;
            // An entry such as "B=12" matches letter B, and mid(2) yields 12; columns not listed
            // expect the default width, reported as 0.
            for (const QString& w : widths)
                if (w.startsWith(letter + '='))
                    expected = w.mid(2).toInt();
            QCOMPARE(width(book, letter), double(expected));
        }

        // Identifiers stay text with their leading zeros; general columns get numbers.
        QCOMPARE(value(book, numberColumn + "3").toString(), QString("0012"));
        QCOMPARE(type(book, numberColumn + "3"), QString("s"));
        QCOMPARE(format(book, numberColumn + "3"), QString("@"));
        // Grid row 3 is sheet row 5; the letter minus 'A' gives the column index, so "B" picks
        // "00000007" and checks all its zeros survive.
        QCOMPARE(value(book, numberColumn + "5").toString(),
                 grid[3][numberColumn[0].unicode() - 'A']);
        QCOMPARE(type(book, generalColumn + "3"), QString("n"));
        // The same "0012" in a general column becomes the number 12.
        QCOMPARE(value(book, generalColumn + "3").toDouble(), 12.0);
        QCOMPARE(format(book, generalColumn + "3"), QString("General"));

        const QString last = QChar('A' + columns - 1);
        QCOMPARE(value(book, "A3").toDouble(), 1.0);
        QCOMPARE(type(book, "A3"), QString("n"));
        // The last column holds "--" in the first data row, which readsAsNumber rejects, so it
        // stays a string.
        QCOMPARE(value(book, last + "3").toString(), grid[1].last()); // "--" stays text
        QCOMPARE(type(book, last + "3"), QString("s"));
        QCOMPARE(value(book, last + "5").toString(), QString("*"));
        // " 12.5 " trimmed and read as a number, "1e3" as 1000.
        const int twelve = int(grid[1].indexOf(" 12.5 "));
        const QString twelveColumn = QChar('A' + twelve);
        QCOMPARE(value(book, twelveColumn + "3").toDouble(), 12.5);
        QCOMPARE(value(book, twelveColumn + "5").toDouble(), 1000.0);
        QCOMPARE(type(book, twelveColumn + "5"), QString("n"));
        QCOMPARE(value(book, "A5").toDouble(), 3.0);

        // The blank grid row stays a blank sheet row; nothing below the last data row
        // carries a value.
        for (int j = 0; j < columns; ++j) {
            const QString letter = QChar('A' + j);
            QVERIFY2(value(book, letter + "4").isNull(), qPrintable(letter + "4"));
            QVERIFY2(value(book, letter + "6").isNull(), qPrintable(letter + "6"));
        }
    }

    // An empty grid (titles and blank rows) still gives the heading and the titles.
    void emptyDownloadGrid() {
        QList<QStringList> grid{{"序号", "  传感器编号", "  时间"}};
        for (int i = 0; i < 4; ++i)
            grid << QStringList(3, QString());
        QJsonObject book;
        QVERIFY(!exportAndRead(downloadGridExport(grid), book).isEmpty());
        QCOMPARE(value(book, "A1").toString(), QString("数据"));
        QCOMPARE(value(book, "B2").toString(), QString("传感器编号"));
        // Rows 3 to 7 take the four blank grid rows plus one row beyond them.
        for (int r = 3; r <= 7; ++r)
            for (const char* c : {"A", "B", "C"})
                QVERIFY(value(book, QString(c) + QString::number(r)).isNull());
    }

    // The alias window's export: offset 1, sheet columns 2 and 3 text, texts as they
    // stand, no heading and no widths.
    void aliasExport() {
        SheetExport e;
        e.rows = {{" 序号", "    传感器编号", "          传感器名称"},
                  {"1", "0012", " 钢筋计 "},
                  {"2", "", ""},
                  {"3", "1e3", "12"}};
        e.rowOffset = 1;
        // Keys are zero-based, so sheet columns B and C are forced to text.
        e.columnFormat = {{1, "@"}, {2, "@"}};
        // Used as the file-name prefix in place of the download grid's name.
        e.title = "传感器名称";
        QJsonObject book;
        const QString path = exportAndRead(e, book);
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).fileName().startsWith("传感器名称_2026-12-12_153005"));
        QVERIFY(book["merged"].toArray().isEmpty());
        // trimCells is left unset here, so the titles keep their blanks.
        QCOMPARE(value(book, "A1").toString(), QString(" 序号"));
        QCOMPARE(value(book, "B1").toString(), QString("    传感器编号"));
        QCOMPARE(value(book, "A2").toDouble(), 1.0);
        QCOMPARE(type(book, "A2"), QString("n"));
        QCOMPARE(value(book, "B2").toString(), QString("0012"));
        QCOMPARE(format(book, "B2"), QString("@"));
        QCOMPARE(value(book, "C2").toString(), QString(" 钢筋计 "));
        // In a text column "1e3" is not converted, unlike in a general column.
        QCOMPARE(value(book, "B4").toString(), QString("1e3"));
        QCOMPARE(type(book, "C4"), QString("s"));
        QCOMPARE(value(book, "C4").toString(), QString("12"));
        QCOMPARE(value(book, "A4").toDouble(), 3.0);
        for (const char* c : {"A", "B", "C"})
            QCOMPARE(width(book, c), 0.0);
    }

    // Headings that are not a single row above the table (written without streaming).
    void headingsAnywhere() {
        SheetExport e;
        e.rows = {{"a", "b", "c"}, {"1", "2", "3"}};
        e.rowOffset = 2;
        // Keys are either a single cell or a range; only ranges are merged, so D3 gets a value and
        // centring but no merge.
        e.headings = {{"D3", "单格"}, {"A1:B1", "上"}, {"C1:C2", "竖"}};
        QJsonObject book;
        QVERIFY(!exportAndRead(e, book).isEmpty());
        // Merges come back in the order the ranges were given.
        QCOMPARE(book["merged"].toArray().toVariantList(), (QVariantList{"A1:B1", "C1:C2"}));
        QCOMPARE(value(book, "A1").toString(), QString("上"));
        QCOMPARE(value(book, "C1").toString(), QString("竖"));
        QCOMPARE(value(book, "D3").toString(), QString("单格"));
        QCOMPARE(cell(book, "D3")["align"].toString(), QString("center"));
        QCOMPARE(value(book, "A2").toString(), QString("a"));
        QCOMPARE(value(book, "B3").toDouble(), 2.0);
    }

    void openerFailureNamesTheFile() {
        ScriptedDialogs dialogs;
        // The workbook is still written; only the opening step reports failure.
        openerWorks = false;
        const QString path = exportToSpreadsheet(downloadGridExport({{"序号"}, {"1"}}));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(opened, QStringList{path});
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().caption, QString("Error"));
        QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
        // The dialog names the written file in native separators, so the user can still find it.
        QCOMPARE(dialogs.last().text, QString("初始化EXCEL错误，可能没有安装EXCEL！\n") +
                                          QDir::toNativeSeparators(path));
    }

    // Three ways the write can fail: the folder cannot be made, the export rejects a range, or
    // libxlsxwriter rejects a column.
    void writeFailureIsReported_data() {
        QTest::addColumn<bool>("blockFolder");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("folder cannot be created")
            << true << "A1:C1" << QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE));
        QTest::newRow("bad heading range") << false << "A1:"
                                           << "Invalid cell range: A1:";
        QTest::newRow("beyond the last column")
            << false << "A1:ZZZ1"
            << QString::fromUtf8(lxw_strerror(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE));
    }
    void writeFailureIsReported() {
        QFETCH(bool, blockFolder);
        QFETCH(QString, heading);
        QFETCH(QString, errorText);
        if (blockFolder) {
            QFile blocker(Spreadsheet::exportFolder());
            QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        }
        ScriptedDialogs dialogs;
        SheetExport e = downloadGridExport({{"序号"}, {"1"}});
        e.headings = {{heading, "数据"}};
        // An empty return marks failure, and the opener must not be called.
        QCOMPARE(exportToSpreadsheet(e), QString());
        QVERIFY(opened.isEmpty());
        QCOMPARE(dialogs.calls.size(), 1);
        QCOMPARE(dialogs.last().caption, ErrorReport::kAppTitle);
        QCOMPARE(dialogs.last().icon, Dialogs::Icon::Error);
        // What was not written and where, then the writer's text and nothing more.
        const QStringList lines = dialogs.last().text.split('\n');
        // Exactly two lines: where the workbook should have gone, then the writer's text.
        QCOMPARE(lines.size(), 2);
        const QString lead = "表格“下载数据”没有导出，工作簿没有写成。工作簿文件：";
        QVERIFY2(lines[0].startsWith(lead), qPrintable(lines[0]));
        // The path follows the fixed lead and is converted back to '/' for comparison.
        const QString path = QDir::fromNativeSeparators(lines[0].mid(lead.size()));
        QCOMPARE(path, Spreadsheet::exportFolder() + "/下载数据_2026-12-12_153005.xlsx");
        // A failed write must leave no partial workbook behind.
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(lines[1], errorText);
        // Removes the blocker file in the blockFolder row so later tests can create the folder
        // again.
        QFile::remove(Spreadsheet::exportFolder());
    }

    // A workbook the user saved in the spreadsheet program is the user's work: no
    // export removes anything, however old.
    void exportKeepsOldWorkbooks() {
        QDir().mkpath(Spreadsheet::exportFolder());
        const QString old = Spreadsheet::exportFolder() + "/下载数据_2020-01-01_080000.xlsx";
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("saved by the user") > 0);
            // Backdated three years, so that age alone is never a reason to remove it.
            QVERIFY(f.setFileTime(Clock::now().addYears(-3), QFileDevice::FileModificationTime));
        }
        QVERIFY(!exportToSpreadsheet(downloadGridExport({{"序号"}})).isEmpty());
        QVERIFY(!exportToSpreadsheet(downloadGridExport({{"序号"}})).isEmpty());
        QFile f(old);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("saved by the user"));
        // The old file plus two new exports made in the same second, which get distinct names as
        // workbookNames shows.
        QCOMPARE(QDir(Spreadsheet::exportFolder()).entryList(QDir::Files).size(), 3);
    }

    // Exports in the same second must not replace a workbook that may still be open.
    void workbookNames() {
        QDir().mkpath(Spreadsheet::exportFolder());
        // The title is trimmed, and '/' and ':' become '_' before the time stamp is added.
        const QString first = Spreadsheet::newWorkbookPath(" 结果/原始:数据 ");
        QCOMPARE(QFileInfo(first).fileName(), QString("结果_原始_数据_2026-12-12_153005.xlsx"));
        // Creating the file makes the next request collide, so it gets the "(2)" suffix instead of
        // replacing it.
        QFile(first).open(QIODevice::WriteOnly);
        const QString second = Spreadsheet::newWorkbookPath(" 结果/原始:数据 ");
        QCOMPARE(QFileInfo(second).fileName(), QString("结果_原始_数据_2026-12-12_153005(2).xlsx"));
        // An empty title falls back to a fixed prefix.
        QCOMPARE(QFileInfo(Spreadsheet::newWorkbookPath("")).fileName(),
                 QString("导出_2026-12-12_153005.xlsx"));
    }
};

// Runs without a GUI application; dialogs are scripted through ScriptedDialogs rather than shown.
QTEST_GUILESS_MAIN(SheetExportTest)
#include "app_sheetexport_test.moc"
