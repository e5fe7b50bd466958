/*
 * Drives the alias window in its sensor and borehole modes, using a window fixture that supplies
 * the database, the settings file, scripted dialogs and a list of opened files. Each case seeds a
 * settings section and the ma table, opens a fresh window through open(), edits grid cells or
 * clicks one of its three buttons, then reads back the section, the ma rows, the dialog calls or
 * the exported workbook. init and cleanup open and close the program folder around every case.
 * ma() and setMa() pack each table row as "ma01|ma02".
 */
#include "app/AliasWindow.h"
#include "common/Clock.h"
#include "common/SettingsFile.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "support/MainWindowUi.h"
#include "support/WindowFixture.h"
#include "ui/ErrorReport.h"
#include "ui/SheetExport.h"

#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <iconv.h>
#include <memory>

using Entries = QList<QPair<QString, QString>>;
using Cells = QHash<int, QPair<QString, QString>>; // grid row -> number, name

namespace {
// Controls are found by object name. The three buttons are save, clear and export, matching the
// captions 保存, 清空 and 导出 that the layout case checks.
StringGrid* nameGrid(const AliasWindow& w) {
    return TestSupport::child<StringGrid>(w, "StringGrid1");
}
QPushButton* saveButton(const AliasWindow& w) {
    return TestSupport::child<QPushButton>(w, "BitBtn1");
}
QPushButton* clearButton(const AliasWindow& w) {
    return TestSupport::child<QPushButton>(w, "BitBtn2");
}
QPushButton* exportButton(const AliasWindow& w) {
    return TestSupport::child<QPushButton>(w, "Button1");
}
} // namespace

namespace {
// Settings section names for the two modes. Each case picks kSensors for mode 1 and kBoreholes
// otherwise.
const QString kSensors = "传感器名称";
const QString kBoreholes = "测孔名称";

// The settings file's own code page, through a converter of the test's own.
QByteArray gbk(const QString& text) {
    const QByteArray in = text.toUtf8();
    // A character never needs more GBK bytes than UTF-8 bytes (a Han character goes from 3 to 2,
    // ASCII stays at 1), so twice the input plus slack always fits.
    QByteArray out(in.size() * 2 + 4, '\0');
    iconv_t cd = iconv_open("GBK", "UTF-8");
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // qFatal ends the whole run, so every fixture text passed here must be representable in GBK.
    if (r == size_t(-1))
        qFatal("test text not representable in GBK");
    // dstLeft is the unused tail of the buffer; cutting it off leaves exactly the converted bytes.
    out.resize(out.size() - qsizetype(dstLeft));
    return out;
}

// For example, numbered("S", 3) gives {"1","S1"}, {"2","S2"}, {"3","S3"}, the same number-to-name
// shape as a settings section.
Entries numbered(const QString& prefix, int n) {
    Entries out;
    for (int i = 1; i <= n; ++i)
        out.append({QString::number(i), prefix + QString::number(i)});
    return out;
}
} // namespace

class SensorNameTest : public QObject, TestSupport::WindowFixture<> {
    Q_OBJECT

    std::unique_ptr<AliasWindow> open(int mode) {
        // Only 1 selects sensor names, so the mode-0 layout row gets the borehole window.
        auto w = std::make_unique<AliasWindow>(mode == 1 ? AliasWindow::Mode::SensorNames
                                                         : AliasWindow::Mode::Boreholes,
                                               *db, *settings);
        w->show();
        return w;
    }
    // Rows come back in rowid order, which is insert order, so the save cases also check the order
    // in which ma was written.
    QStringList ma() {
        Statement st(*db);
        st.run("select ma01, ma02 from ma order by rowid");
        QStringList out;
        while (st.next())
            out << st.value(0).toString() + '|' + st.value(1).toString();
        return out;
    }
    // section('|', 1) keeps everything after the first bar. Rows are inserted in list order, so
    // ma() returns them in that same order.
    void setMa(const QStringList& rows) {
        db->ExecSQL1("delete from ma");
        for (const QString& r : rows)
            db->ExecSQL1("insert into ma values(?,?)", {r.section('|', 0, 0), r.section('|', 1)});
    }
    // Every recorded dialog becomes "caption: text", which lets a case compare the whole dialog
    // history in one comparison.
    QStringList messages() const {
        QStringList out;
        for (const auto& c : dialogs->calls)
            out << c.caption + ": " + c.text;
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(startSession(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5))));
        // Exports go to the documents folder, which is then under the session's home.
        qunsetenv("XDG_CONFIG_HOME");
        // Only exportSheet reads a workbook, but the interpreter is checked once here. A failure
        // in initTestCase stops every case from running.
        QVERIFY2(!python().isEmpty(), "python3 with openpyxl (package python3-openpyxl) is needed");
    }
    void cleanupTestCase() { endSession(); }
    void init() { QVERIFY(openProgramFolder()); }
    void cleanup() { closeProgramFolder(); }

    void layout_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("caption");
        // The leading spaces are part of the titles and are compared exactly. exportSheet expects
        // the same strings in sheet row 1.
        const QStringList sensor = {" 序号", "    传感器编号", "          传感器名称"};
        const QStringList borehole = {" 序号", "     测孔编号", "         测孔名称"};
        // The row count includes the title row, so 200 rows hold numbered rows 1 to 199, and 300
        // rows hold 1 to 299.
        QTest::newRow("sensor names") << 1 << 200 << sensor << "传感器名称设置";
        QTest::newRow("borehole names") << 2 << 300 << borehole << "测孔名称设置";
        QTest::newRow("any other mode is boreholes") << 0 << 300 << borehole << "测孔名称设置";
    }
    void layout() {
        QFETCH(int, mode);
        QFETCH(int, rows);
        QFETCH(QStringList, titles);
        QFETCH(QString, caption);
        auto w = open(mode);
        QCOMPARE(w->size(), QSize(346, 512));
        QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->isModal());
        StringGrid& g = *nameGrid(*w);
        QCOMPARE(g.gridRowCount(), rows);
        QCOMPARE(g.grid().rowTexts(0), titles);
        QCOMPARE((QList<int>{g.colWidth(0), g.colWidth(1), g.colWidth(2)}),
                 (QList<int>{40, 100, 160}));
        // Row 0 is the title row, so the numbered rows start at 1 and each shows its own index.
        for (int r = 1; r < rows; ++r) {
            QCOMPARE(g.cell(0, r), QString::number(r));
            QVERIFY(g.cell(1, r).isEmpty() && g.cell(2, r).isEmpty());
        }
        // Number and name are typed in; the row numbers are not.
        QVERIFY(!(g.grid().flags(g.grid().index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(g.grid().flags(g.grid().index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(g.grid().flags(g.grid().index(rows - 2, 2)) & Qt::ItemIsEditable);
        QCOMPARE(g.selectionBehavior(), QAbstractItemView::SelectItems);
        QCOMPARE(g.selectionMode(), QAbstractItemView::ContiguousSelection);
        QCOMPARE((QStringList{saveButton(*w)->text(), clearButton(*w)->text(),
                              exportButton(*w)->text()}),
                 (QStringList{"保存", "清空", "导出"}));
        QVERIFY(dialogs->calls.isEmpty());
    }

    // Keys are compared as text, so "12" and "0012" are separate entries. A name may contain '=',
    // as "A=B" shows.
    void load_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Cells>("shown");
        QTest::addColumn<int>("filledRows");
        QTest::newRow("equals sign in a name")
            << 1 << Entries{{"12", "A=B"}, {"0012", "一号"}}
            << Cells{{1, {"12", "A=B"}}, {2, {"0012", "一号"}}} << 2;
        QTest::newRow("250 sensors show the first 199")
            << 1 << numbered("S", 250) << Cells{{1, {"1", "S1"}}, {199, {"199", "S199"}}} << 199;
        QTest::newRow("350 boreholes show the first 299")
            << 2 << numbered("H", 350) << Cells{{299, {"299", "H299"}}} << 299;
        // The other section holds entry 99 (see below), yet no row shows it. This proves the
        // window reads only its own section.
        QTest::newRow("each mode its own section") << 2 << Entries{} << Cells{} << 0;
    }
    void load() {
        QFETCH(int, mode);
        QFETCH(Entries, entries);
        QFETCH(Cells, shown);
        QFETCH(int, filledRows);
        QVERIFY(settings->replaceSection(mode == 1 ? kSensors : kBoreholes, entries));
        // Filling the opposite section lets every row check that nothing from the wrong mode leaks
        // into the grid.
        QVERIFY(settings->replaceSection(mode == 1 ? kBoreholes : kSensors, {{"99", "另一节"}}));
        auto w = open(mode);
        const StringGrid& g = *nameGrid(*w);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE((QPair<QString, QString>{g.cell(1, it.key()), g.cell(2, it.key())}),
                     it.value());
        // Counts rows with a non-empty number. For 250 entries this stops at 199, the grid's
        // capacity.
        int filled = 0;
        for (int r = 1; r < g.gridRowCount(); ++r)
            filled += g.cell(1, r).isEmpty() ? 0 : 1;
        QCOMPARE(filled, filledRows);
    }

    void save_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Entries>("before");
        QTest::addColumn<Cells>("typed");
        QTest::addColumn<QStringList>("section"); // readSection afterwards
        QTest::addColumn<QStringList>("maAfter"); // ma starts as {"旧孔|000001"}

        // Traced: row 7 reuses key 12, so "12" keeps its first place but takes the later name 后名.
        // Row 2 is trimmed to 0012=一号. Row 3 (no name) and row 4 (no number) are dropped. Quotes
        // and '#' pass through. The old keys 13 and 14 disappear. In sensor mode, ma is left
        // alone.
        const Cells sensors = {{1, {"12", "A=B"}}, {2, {" 0012 ", " 一号 "}}, {3, {"13", ""}},
                               {4, {"", "孤名"}},  {5, {"O'1", "名'称\"#"}},  {7, {"12", "后名"}}};
        QTest::newRow("sensors") << 1 << Entries{{"13", "旧名"}, {"14", "旧名"}} << sensors
                                 << QStringList{"12=后名", "0012=一号", "O'1=名'称\"#"}
                                 << QStringList{"旧孔|000001"};

        // Traced: ma gets one name|number row per distinct pair, in grid order. Row 3 repeats row
        // 1 and is skipped, while row 6 adds 二号孔|051203 even though the section keeps only the
        // last name for 051203. Row 8 has no name and is skipped. The old 000001 entry leaves both
        // the section and ma.
        const Cells holes = {{1, {"051203", "一号孔"}}, {2, {"051204", "一号孔"}},
                             {3, {"051203", "一号孔"}}, {4, {"051205", "O'Hole"}},
                             {6, {"051203", "二号孔"}}, {8, {"051206", ""}}};
        QTest::newRow("boreholes")
            << 2 << Entries{{"000001", "旧孔"}} << holes
            << QStringList{"051203=二号孔", "051204=一号孔", "051205=O'Hole"}
            << QStringList{"一号孔|051203", "一号孔|051204", "O'Hole|051205", "二号孔|051203"};
        QTest::newRow("boreholes, all emptied")
            << 2 << Entries{{"000001", "旧孔"}} << Cells{} << QStringList{} << QStringList{};
    }
    void save() {
        QFETCH(int, mode);
        QFETCH(Entries, before);
        QFETCH(Cells, typed);
        QFETCH(QStringList, section);
        QFETCH(QStringList, maAfter);
        setMa({"旧孔|000001"});
        QVERIFY(settings->replaceSection(mode == 1 ? kSensors : kBoreholes, before));
        auto w = open(mode);
        // Every number and name cell is blanked first, so only the typed rows hold data and the
        // loaded entries cannot reappear in the result.
        for (int r = 1; r < nameGrid(*w)->gridRowCount(); ++r)
            for (int c : {1, 2})
                nameGrid(*w)->setCell(c, r, QString());
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            nameGrid(*w)->setCell(1, it.key(), it.value().first);
            nameGrid(*w)->setCell(2, it.key(), it.value().second);
        }
        saveButton(*w)->click();
        // Exactly one dialog, the success note. No error dialog may precede it.
        QCOMPARE(messages(), QStringList{"提示信息: 保存完毕!"});
        QCOMPARE(settings->readSection(w->section()), section);
        QCOMPARE(ma(), maAfter);
        // The save must end its database transaction, whether it commits or not.
        QVERIFY(!db->inTransaction());
    }

    // More entries than the grid holds: saving replaces those it showed and keeps the
    // others, also when saving twice.
    void saveKeepsWhatWasNotShown() {
        // 250 entries against 199 rows. Entries S200 to S250 must survive both saves with their
        // order unchanged.
        QVERIFY(settings->replaceSection(kSensors, numbered("S", 250)));
        auto w = open(1);
        nameGrid(*w)->setCell(2, 1, "甲");
        saveButton(*w)->click();
        saveButton(*w)->click();
        Entries expected = numbered("S", 250);
        expected[0].second = "甲";
        QCOMPARE(settings->entries(kSensors), expected);
    }

    // Lines the window never showed stay byte for byte: a second section of the same
    // name and a broken header line, whose next key stays an alias without gaining a
    // place before it.
    void unshownLinesKept_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<Cells>("shown");
        QTest::addColumn<bool>("clear"); // "清空" instead of an edit and "保存"
        QTest::addColumn<QString>("after");

        // Only the first section is shown. Saving rewrites it in place, and clearing removes it
        // together with its header, while the second section of the same name keeps its bytes.
        const QString twoSections = "[传感器名称]\r\n1=A\r\n[其它]\r\nk=v\r\n"
                                    "[传感器名称]\r\n2=B\r\n";
        QTest::newRow("second section, save")
            << twoSections << Cells{{1, {"1", "A"}}} << false
            << "[传感器名称]\r\n1=甲\r\n[其它]\r\nk=v\r\n[传感器名称]\r\n2=B\r\n";
        QTest::newRow("second section, clear") << twoSections << Cells{{1, {"1", "A"}}} << true
                                               << "[其它]\r\nk=v\r\n[传感器名称]\r\n2=B\r\n";
        // Because "[尾" lacks a closing bracket, 2=B still belongs to the first section. Saving
        // writes both entries ahead of the broken line. Clearing keeps the header, since the
        // broken line still sits beneath it.
        const QString brokenHeader = "[传感器名称]\r\n1=A\r\n[尾\r\n2=B\r\n";
        QTest::newRow("broken header line, save")
            << brokenHeader << Cells{{1, {"1", "A"}}, {2, {"2", "B"}}} << false
            << "[传感器名称]\r\n1=甲\r\n2=B\r\n[尾\r\n";
        QTest::newRow("broken header line, clear")
            << brokenHeader << Cells{{1, {"1", "A"}}, {2, {"2", "B"}}} << true
            << "[传感器名称]\r\n[尾\r\n";
    }
    void unshownLinesKept() {
        QFETCH(QString, before);
        QFETCH(Cells, shown);
        QFETCH(bool, clear);
        QFETCH(QString, after);
        // The file is written raw in GBK, bypassing the settings object, so the final byte
        // comparison also covers line endings and untouched lines.
        const QString path = dir->file("系统配置.ini");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(gbk(before));
        }
        auto w = open(1);
        // shown.value() yields an empty pair for rows it lacks, so those rows must show nothing.
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(qMakePair(nameGrid(*w)->cell(1, r), nameGrid(*w)->cell(2, r)), shown.value(r));
        if (clear) {
            // Clearing asks first. The scripted Yes lets it go ahead.
            dialogs->answer(Dialogs::Answer::Yes);
            clearButton(*w)->click();
        } else {
            nameGrid(*w)->setCell(2, 1, "甲");
            saveButton(*w)->click();
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), gbk(after));
    }

    // The user types into a cell and presses "保存" without leaving the cell first.
    void typedEditIsSaved() {
        auto w = open(1);
        // The window must be active for the focus widget to be the cell editor opened below.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        StringGrid& g = *nameGrid(*w);
        g.setCell(2, 1, "锚索");
        const QModelIndex cell = g.grid().index(0, 1);
        g.setCurrentIndex(cell); // opens the cell's editor, as a click does
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, "0042");
        // The editor still holds "0042" uncommitted. The save must take the typed text, not the
        // cell's old value.
        QTest::mouseClick(saveButton(*w), Qt::LeftButton);
        QCOMPARE(settings->readSection(kSensors), QStringList{"0042=锚索"});
    }

    // A failed save changes neither the section nor ma and never says "保存完毕!".
    void saveFailure_data() {
        // Each row puts a bad value in grid row 2 behind a good row 1, so a partial write would
        // show in the section or in ma.
        QTest::addColumn<int>("mode");
        QTest::addColumn<Cells>("typed");
        QTest::addColumn<QString>("failure"); // "trigger", "closed" or ""
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("says");
        const QString app = ErrorReport::kAppTitle;
        // In borehole mode ma01 holds the name, so the trigger refuses the second insert, after
        // the first has succeeded.
        QTest::newRow("database refuses a row part-way")
            << 2 << Cells{{1, {"1", "甲"}}, {2, {"2", "BOOM"}}, {3, {"3", "乙"}}} << "trigger"
            << app << "拒绝写入测试行";
        QTest::newRow("database not open")
            << 2 << Cells{{1, {"1", "甲"}}} << "closed" << app << "not open";
        // A number containing '=' cannot be a settings key, and the emoji has no GBK form. These
        // errors appear under 错误提示 rather than the application title.
        QTest::newRow("a number the settings file cannot hold, boreholes")
            << 2 << Cells{{1, {"1", "甲"}}, {2, {"2=3", "乙"}}} << ""
            << "错误提示"
            << "2=3";
        QTest::newRow("a name outside the code page, boreholes")
            << 2 << Cells{{1, {"1", "甲"}}, {2, {"2", "😀"}}} << ""
            << "错误提示"
            << "😀";
        QTest::newRow("a number the settings file cannot hold, sensors")
            << 1 << Cells{{1, {"1", "甲"}}, {2, {"2=3", "乙"}}} << ""
            << "错误提示"
            << "2=3";
    }
    void saveFailure() {
        QFETCH(int, mode);
        QFETCH(Cells, typed);
        QFETCH(QString, failure);
        QFETCH(QString, caption);
        QFETCH(QString, says);
        const QStringList maBefore = {"旧孔|000001", "旧孔|000002"};
        setMa(maBefore);
        const QString section = mode == 1 ? kSensors : kBoreholes;
        QVERIFY(settings->replaceSection(section, {{"000001", "旧孔"}, {"000002", "旧孔"}}));
        const QStringList sectionBefore = settings->readSection(section);
        // The trigger is installed before the window opens, so loading is unaffected and only the
        // save's insert fails.
        if (failure == "trigger")
            TestSupport::failWhen(*db, "refuse", "insert", "ma", "new.ma01='BOOM'",
                                  "拒绝写入测试行");
        auto w = open(mode);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
            nameGrid(*w)->setCell(1, it.key(), it.value().first);
            nameGrid(*w)->setCell(2, it.key(), it.value().second);
        }
        // Closing after open lets the grid load normally, so the failure occurs only at save.
        if (failure == "closed")
            db->close();
        saveButton(*w)->click();
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().caption, caption);
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        QVERIFY2(dialogs->last().text.contains(says), qPrintable(dialogs->last().text));
        QCOMPARE(settings->readSection(section), sectionBefore);
        // With the connection closed, ma() cannot query, so ma and the transaction are checked
        // only in the other cases.
        if (failure != "closed") {
            QCOMPARE(ma(), maBefore);
            QVERIFY(!db->inTransaction());
        }
    }

    void clear_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        QTest::newRow("sensors, yes") << 1 << true << "是否确认清除传感器名称的设置?";
        QTest::newRow("sensors, no") << 1 << false << "是否确认清除传感器名称的设置?";
        QTest::newRow("boreholes, yes") << 2 << true << "是否确认清除测孔名称的设置?";
        QTest::newRow("boreholes, no") << 2 << false << "是否确认清除测孔名称的设置?";
    }
    void clear() {
        QFETCH(int, mode);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        setMa({"甲孔|000001"});
        const QString section = mode == 1 ? kSensors : kBoreholes;
        QVERIFY(settings->replaceSection(section, {{"000001", "甲孔"}, {"000002", "乙孔"}}));
        // An unrelated key in another section must survive the clear.
        QVERIFY(settings->writeString("开启参数", "仪器类型", "QLTV-180RS综合测试仪"));
        auto w = open(mode);
        dialogs->answer(yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        clearButton(*w)->click();
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().text, question);
        QCOMPARE(dialogs->last().caption, QString("提示信息"));
        QCOMPARE(dialogs->last().buttons, Dialogs::Buttons::YesNo);
        const StringGrid& g = *nameGrid(*w);
        QCOMPARE(settings->readSection(section).size(), yes ? 0 : 2);
        // Answering No leaves the grid as loaded. Yes empties the number and name cells, but the
        // row numbers stay (checked just below).
        QCOMPARE(g.cell(1, 2), yes ? QString() : QString("000002"));
        QCOMPARE(g.cell(2, 1), yes ? QString() : QString("甲孔"));
        QCOMPARE(g.cell(0, 2), QString("2"));
        // Neither ma nor other sections change; ma waits for the next save.
        QCOMPARE(ma(), QStringList{"甲孔|000001"});
        QCOMPARE(settings->readString("开启参数", "仪器类型"), QString("QLTV-180RS综合测试仪"));
    }

    // The edits in row 2 are never saved. The export must reflect the grid as shown, not the
    // settings file.
    void exportSheet() {
        QVERIFY(settings->replaceSection(kSensors, {{"0012", "一号"}}));
        auto w = open(1);
        nameGrid(*w)->setCell(1, 2, " 13 ");
        nameGrid(*w)->setCell(2, 2, "1.50");
        exportButton(*w)->click();
        // One file is opened and no dialog appears, so the export completes without asking
        // anything.
        QCOMPARE(opened.size(), 1);
        QVERIFY(dialogs->calls.isEmpty());
        QJsonObject book;
        QVERIFY(TestSupport::readXlsx(python(), opened.first(), book));
        const QJsonObject cells = book["cells"].toObject();
        // readXlsx returns cells keyed by sheet reference, each carrying its value and number
        // format.
        auto value = [&](const QString& ref) { return cells[ref].toObject()["value"].toVariant(); };
        auto format = [&](const QString& ref) {
            return cells[ref].toObject()["format"].toString();
        };
        // Titles in sheet row 1, written as they stand.
        QCOMPARE(value("A1").toString(), QString(" 序号"));
        QCOMPARE(value("B1").toString(), QString("    传感器编号"));
        QCOMPARE(value("C1").toString(), QString("          传感器名称"));
        // Row numbers stay general; numbers and names keep their characters.
        QCOMPARE(value("A2").toDouble(), 1.0);
        QCOMPARE(value("B2").toString(), QString("0012"));
        // The text format "@" is what keeps "0012" and "1.50" from becoming numbers and losing
        // their zeros.
        QCOMPARE(format("B2"), QString("@"));
        QCOMPARE(value("C2").toString(), QString("一号"));
        QCOMPARE(value("B3").toString(), QString(" 13 "));
        QCOMPARE(value("C3").toString(), QString("1.50"));
        QCOMPARE(format("C3"), QString("@"));
        // Empty rows are exported too: A200 holds 199, and the last used row is 200 (the title row
        // plus 199).
        QCOMPARE(value("A200").toDouble(), 199.0);
        QCOMPARE(book["maxRow"].toInt(), 200);
        QVERIFY(book["merged"].toArray().isEmpty());
    }
};

// QTEST_MAIN builds the application object the window needs and runs every private slot in
// declaration order.
QTEST_MAIN(SensorNameTest)
#include "app_aliaswindow_test.moc"
