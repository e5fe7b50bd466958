/*
 * Tests GridSave, which takes the rows of a StringGrid and inserts them into the sensor table "mc"
 * (a 10-column grid) or the survey table "mb" (an 8- or 9-column grid), and returns an Outcome
 * with counts of stored, duplicate, erroneous and blank rows. init gives every test a fresh
 * program folder, scripted dialogs, an open Database and an empty grid. A test fills the grid with
 * numbered rows, runs a save through the Window hooks, then checks the Outcome, the table as dump
 * reads it, the one message shown and the begin/end calls. The progress hook lets a test act in
 * the middle of a save: read through another connection, start a nested save or clear the grid.
 * Other cases cover a closed or locked database, a trigger that refuses a row, files of an earlier
 * version, and blanking selected rows.
 */
#include "app/GridSave.h"
#include "link/DecodeRecordingBox.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/TestSupport.h"
#include "ui/ErrorReport.h"
#include "ui/StringGrid.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QtTest>
#include <memory>

using Rows = QList<QStringList>;
using Ranges = QList<QPair<int, int>>;
using Calls = QList<QPair<int, int>>;

namespace {
// Titles as the grid shows them, leading spaces included. fill(int) picks this list for 10
// columns, and table() maps a 10-column grid to the sensor table.
const QStringList kSensorTitles = {
    "序号",    "      传感器编号", "       时间", "传感器型号", "    传感器名称",
    "  数据1", "  单位1",          "  数据2",     "  单位2",    "  温度"};
// Eight survey titles; fill appends a ninth, the displacement title, for a 9-column grid.
const QStringList kSurveyTitles = {"序号",     "  测孔 ",  " 测点编号",    "       时间",
                                   " 孔深(m)", " 深度(m)", "   X方向(mm)", "   Y方向(mm)"};

// A sensor row as the decoders leave it; the index column is filled by the caller.
QStringList S(const QString& number, const QString& time, const QString& data1,
              const QString& model = "VW-1") {
    // Columns follow kSensorTitles. Only the number, time, data1 and model vary, so dump of "mc",
    // which skips the index, reads a stored row as "number|time|model|应变计|data1|με|2.5|MPa|23.5".
    return {"", number, time, model, "应变计", data1, "με", "2.5", "MPa", "23.5"};
}
// A survey row; with `ruler` the displacement column is added.
QStringList V(const QString& point, const QString& time, const QString& hole, const QString& deep,
              const QString& x, const QString& y, bool ruler = false) {
    // Index, hole, point, time, hole depth, depth, X, Y. The point is what dump reads back as
    // sensorno from "mb".
    QStringList r = {"", "一号孔", point, time, hole, deep, x, y};
    if (ruler)
        r << "-5.00";
    return r;
}
QStringList blank(int columns) {
    // Every cell is empty, so fill leaves the row unnumbered and a save counts it as blank.
    return QStringList(columns, QString());
}

QString text(const QVariant& v) {
    // Writing NULL as "null" lets an expected row tell NULL apart from an empty text.
    if (v.isNull())
        return "null";
    // Doubles go through QString::number, so a stored 30.0 reads "30" and 6303.50 reads "6303.5",
    // as the expected survey rows assume.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble());
    return v.toString();
}

// Every row of a table as "value|value|...", in insertion order.
QStringList dump(Database& db, const QString& table) {
    // The survey table ends with the flag column. Neither list has the index or the displacement,
    // so those grid cells never show up in a dump.
    const QString columns = table == "mb"
                                ? "sensorno,meatime,holelong,deep,Xmm,Ymm,flag"
                                : "sensorno,meatime,sensortype,sensorname,data1,unit1,data2,"
                                  "unit2,temper";
    Statement st(db);
    // Ordering by rowid gives insertion order, which every expected list depends on.
    st.run(QString("select %1 from %2 order by rowid").arg(columns, table));
    QStringList out;
    while (st.next()) {
        QStringList values;
        for (int c = 0; c < st.columnCount(); ++c)
            values << text(st.value(c));
        out << values.join('|');
    }
    return out;
}

int countOf(Database& db, const QString& table) {
    Statement st(db);
    st.run("select count(*) from " + table);
    // count(*) always yields exactly one row, so next() is not checked.
    st.next();
    return st.value(0).toInt();
}

// Makes the open SQLite file one that an earlier version wrote, and opens it again, so that
// the store brings it up to date as it does a user's old data.db.
void reopenAsEarlierVersion(Database& db) {
    db.ExecSQL1("drop table store_schema");
    // The path is read before close so that the same file is opened again.
    const QString path = db.filePath();
    db.close();
    QVERIFY(db.openFile(path));
}

void insertRows(Database& db, const QString& table, const QStringList& rows) {
    for (const QString& row : rows) {
        QVariantList values;
        for (const QString& v : row.split('|'))
            values << (v == "null" ? QVariant() : QVariant(v));
        // One placeholder per field and no column list, so each row must give every column of the
        // table, in table order.
        const QString marks = QStringList(values.size(), "?").join(',');
        db.ExecSQL1(QString("insert into %1 values(%2)").arg(table, marks), values);
    }
}

// What the main window does around a save, observable.
struct Window {
    // begin sets busy and end clears it. init's dialog callback copies busy at each message, so a
    // test can check that no message shows while the window is busy.
    bool busy = false;
    int begins = 0, ends = 0;
    QList<QPair<int, int>> progress;
    // Runs inside every progress call, letting a test act while a save is still going on.
    std::function<void()> onProgress;
    // every sets how many rows pass between progress calls. For example, 1050 rows with every =
    // 500 give (500, 1050) and (1000, 1050) only.
    GridSave::Hooks hooks(int every = GridSave::kProgressEvery) {
        GridSave::Hooks h;
        h.begin = [this] {
            ++begins;
            busy = true;
        };
        h.progress = [this](int visited, int total) {
            progress.append({visited, total});
            if (onProgress)
                onProgress();
        };
        h.end = [this] {
            ++ends;
            busy = false;
        };
        h.progressEvery = every;
        return h;
    }
};
} // namespace

// Holds one set of fixtures per test function or data row; init builds them and cleanup tears them
// down.
class GridSaveTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Database> db;
    std::unique_ptr<StringGrid> grid;
    Window window;
    bool busyAtMessage = false;

    void fill(const QStringList& titles, const Rows& rows) {
        grid->setLayout(titles, {});
        // A non-blank row gets its position as its index, so with rows {blank, X} X is numbered
        // "2" and the blank row's index cell stays empty.
        Rows numbered = rows;
        for (int i = 0; i < numbered.size(); ++i)
            if (!numbered[i].join("").trimmed().isEmpty())
                numbered[i][0] = QString::number(i + 1);
        grid->grid().setDataRows(numbered);
    }
    void fill(int columns, const Rows& rows) {
        // 10 columns take the sensor titles; any other count takes the survey titles, with the
        // displacement title added when there are 9.
        QStringList titles = columns == 10 ? kSensorTitles : kSurveyTitles;
        if (columns == 9)
            titles << "   位移(mm)";
        fill(titles, rows);
    }
    // The table of the layout the grid was last given (surveys have 8 or 9 columns).
    Decode::GridTable table() const {
        // Any column count other than 10 counts as a survey grid.
        return grid->colCount() == 10 ? Decode::GridTable::Sensors : Decode::GridTable::Surveys;
    }
    GridSave::Outcome runSave(int every = GridSave::kProgressEvery) {
        // Every call builds a new GridSave with new hooks from the same window, so begins, ends
        // and progress add up across saves within one test.
        return GridSave(*db, window.hooks(every)).save(grid->grid(), table());
    }
    // The user's line first: nothing stored, the grid keeps the rows, which file.
    static QString notSavedText(const Database& d, const QString& dbText) {
        // The expected error text: a fixed first line naming the database location with native
        // separators, then the database's own text on its own line.
        return "数据没有保存，下载的数据仍在表格中。数据库文件：" +
               QDir::toNativeSeparators(d.location()) + "\n" + dbText;
    }
    QStringList messages() const {
        QStringList out;
        // Shown as "caption: text" in call order, so one comparison covers both the caption and
        // the text.
        for (const auto& c : dialogs->calls)
            out << c.caption + ": " + c.text;
        return out;
    }

private slots:
    void init() {
        dir = std::make_unique<TestSupport::ProgramDir>();
        dialogs = std::make_unique<ScriptedDialogs>();
        // Records the busy state at the moment each dialog appears.
        dialogs->onCall = [this](const ScriptedDialogs::Call&) { busyAtMessage = window.busy; };
        db = std::make_unique<Database>();
        QVERIFY2(db->open(dir->path()), qPrintable(db->errorText()));
        grid = std::make_unique<StringGrid>();
        // A fresh Window per test, so the begin and end counts start at zero.
        window = Window();
        busyAtMessage = false;
    }
    void cleanup() {
        // The database closes before the program folder that holds its file is removed.
        grid.reset();
        db.reset();
        dialogs.reset();
        dir.reset();
    }

    void save_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("before"); // rows already in the table
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("after");
        // Four counts in the order the Outcome's fields are compared in save().
        QTest::addColumn<QList<int>>("counts"); // stored, duplicates, errors, blank
        QTest::addColumn<QString>("message");

        // Everything after the number and time of an S row, with %1 for data1.
        const QString tail = "VW-1|应变计|%1|με|2.5|MPa|23.5";
        // Traced: the first row is stored; the second equals it and is a duplicate; the third
        // differs in data1 and is stored; the 13th month and the empty time are errors; the
        // trimmed " 10:30 " is stored as 10:30:00; two rows are blank. That gives 3, 1, 2, 2.
        QTest::newRow("sensor: duplicates, a bad time, blanked rows")
            << 10 << QStringList()
            << Rows{S("00001234", "2018-09-04 10:30:15", "12.5"),
                    S("00001234", "2018-09-04 10:30:15", "12.5"), // same reading again
                    S("00001234", "2018-09-04 10:30:15", "13.0"), // another first value
                    blank(10),
                    S("00001234", "2018-13-04 10:30:15", "1"), // no 13th month
                    S(" 1号锚索 ", " 2018-09-04 10:30 ", " 7 "),
                    S("00005678", "", "3"),
                    blank(10)}
            << QStringList{"00001234|2018-09-04 10:30:15|" + tail.arg("12.5"),
                           "00001234|2018-09-04 10:30:15|" + tail.arg("13.0"),
                           "1号锚索|2018-09-04 10:30:00|" + tail.arg("7")}
            << QList<int>{3, 1, 2, 2} << "数据保存完毕,有2条错误数据，已丢弃！";
        // Empty model and name, "--" and "*" pass unchanged, since only the time is checked.
        QTest::newRow("sensor: the time is the only check")
            << 10 << QStringList()
            << Rows{{"", "00000001", "2018-09-04 10:30:15", "", "", "--", "", "", "", "*"}}
            << QStringList{"00000001|2018-09-04 10:30:15|||--||||*"} << QList<int>{1, 0, 0, 0}
            << "数据保存完毕!";
        // Quotes, '#' and ':' are stored verbatim. The second row differs only in its model and
        // still counts as a duplicate, so the model is not part of what makes a reading the same.
        QTest::newRow("sensor: quotes and signs are plain data")
            << 10 << QStringList()
            << Rows{S("A'1", "2018-09-04 10:30:15", "1'2", "O'Neil\"#:x"),
                    S("A'1", "2018-09-04 10:30:15", "1'2", "other")}
            << QStringList{"A'1|2018-09-04 10:30:15|O'Neil\"#:x|应变计|1'2|με|2.5|MPa|23.5"}
            << QList<int>{1, 1, 0, 0} << "数据保存完毕!";
        // Empty cells are stored as empty texts; readings that files of earlier versions hold
        // with NULL in their place are the same readings.
        QTest::newRow("sensor: empty number and value are empty texts, never null")
            << 10 << QStringList()
            << Rows{S(QString(), "2018-09-04 10:30:15", QString()),
                    S("", "2018-09-04 10:30:15", "")}
            << QStringList{"|2018-09-04 10:30:15|" + tail.arg("")} << QList<int>{1, 1, 0, 0}
            << "数据保存完毕!";
        // Opening the older file turns NULL in a reading's identity into an empty text.
        QTest::newRow("sensor: NULL of an older file matches an empty cell")
            << 10
            << QStringList{"null|2018-09-04 10:30:15|VW-1|应变计|null|με|2.5|MPa|23.5",
                           "00000005|2018-09-04 10:30:15|VW-1|应变计|null|με|2.5|MPa|23.5"}
            << Rows{S(QString(), "2018-09-04 10:30:15", QString()),
                    S("00000005", "2018-09-04 10:30:15", ""),
                    S("00000005", "2018-09-04 10:30:15", "0")}
            << QStringList{"|2018-09-04 10:30:15|VW-1|应变计||με|2.5|MPa|23.5",
                           "00000005|2018-09-04 10:30:15|VW-1|应变计||με|2.5|MPa|23.5",
                           "00000005|2018-09-04 10:30:15|" + tail.arg("0")}
            << QList<int>{1, 2, 0, 0} << "数据保存完毕!";
        // The blank first row is counted as blank and does not stop the row after it being stored.
        QTest::newRow("sensor: a blank first row hides nothing")
            << 10 << QStringList() << Rows{blank(10), S("00000002", "2018-09-04 10:30:15", "1")}
            << QStringList{"00000002|2018-09-04 10:30:15|" + tail.arg("1")}
            << QList<int>{1, 0, 0, 1} << "数据保存完毕!";
        // "10:30" is stored as 10:30:00. It matches the stored 00000003 exactly, but for 00000004
        // it differs from 10:30:22 by seconds, so that row is stored anew.
        QTest::newRow("sensor: stored readings match to the second")
            << 10
            << QStringList{"00000003|2018-09-04 10:30:00|VW-1|应变计|5|με|2.5|MPa|23.5",
                           "00000004|2018-09-04 10:30:22|VW-1|应变计|5|με|2.5|MPa|23.5"}
            << Rows{S("00000003", "2018-09-04 10:30", "5"), S("00000004", "2018-09-04 10:30", "5")}
            << QStringList{"00000003|2018-09-04 10:30:00|" + tail.arg("5"),
                           "00000004|2018-09-04 10:30:22|" + tail.arg("5"),
                           "00000004|2018-09-04 10:30:00|" + tail.arg("5")}
            << QList<int>{1, 1, 0, 0} << "数据保存完毕!";

        // Traced: rows 1, 2, 8 and 9 are stored; row 3 repeats row 1's point, time and depths with
        // other X and Y and is a duplicate; "3O", the empty depth and 24:00 are errors; one row is
        // blank. That gives 4, 1, 3, 1.
        const Rows survey = {
            V("051203", "2018-09-04 10:30", "30", "30.0", "0.00", "10.00"),
            V("051203", "2018-09-04 10:30", "30", "29.5", "10.00", "0.00"),
            V("051203", "2018-09-04 10:30", "30", "30.0", "1.00", "1.00"), // same depth again
            V("051203", "2018-09-04 10:30", "3O", "29.0", "0.00", "0.00"), // letter O
            V("051203", "2018-09-04 10:30", "30", "", "0.00", "0.00"),
            V("051203", "2018-09-04 24:00", "30", "28.5", "0.00", "0.00"),
            blank(8),
            V("051203", "2018-09-04 10:31", "30", "30.0", "-250.00", "6303.50"),
            V("A'7", "2018-09-04 10:30", "30.5", "0.5", "0.00", "0.00")};
        // Numbers come back as numbers, so "30.0" is 30 and "-250.00" is -250. A save leaves the
        // flag NULL.
        const QStringList stored = {"051203|2018-09-04 10:30:00|30|30|0|10|null",
                                    "051203|2018-09-04 10:30:00|30|29.5|10|0|null",
                                    "051203|2018-09-04 10:31:00|30|30|-250|6303.5|null",
                                    "A'7|2018-09-04 10:30:00|30.5|0.5|0|0|null"};
        QTest::newRow("survey, 8 columns")
            << 8 << QStringList() << survey << stored << QList<int>{4, 1, 3, 1}
            << "数据保存完毕,有3条错误数据，已丢弃！";
        Rows ruler = survey;
        // The ninth cell is filled only on non-blank rows, so the blank row stays blank and the
        // counts are unchanged.
        for (QStringList& r : ruler)
            r << (r.join("").isEmpty() ? "" : "-5.00");
        QTest::newRow("survey, 9 columns: the displacement is not stored")
            << 9 << QStringList() << ruler << stored << QList<int>{4, 1, 3, 1}
            << "数据保存完毕,有3条错误数据，已丢弃！";
        // The stored row, flag included, is kept as it was. The grid row with the same point, time
        // and depths but other X and Y counts as a duplicate, and a time given with seconds is
        // accepted.
        QTest::newRow("survey: a stored reading is skipped")
            << 8 << QStringList{"051203|2018-09-04 10:30:00|30|30|0|10|已删除"}
            << Rows{V("051203", "2018-09-04 10:30:00", "30", "30", "5.00", "5.00")}
            << QStringList{"051203|2018-09-04 10:30:00|30|30|0|10|已删除"} << QList<int>{0, 1, 0, 0}
            << "数据保存完毕!";
    }
    void save() {
        QFETCH(int, columns);
        QFETCH(QStringList, before);
        QFETCH(Rows, rows);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, counts);
        QFETCH(QString, message);
        const QString table = columns == 10 ? "mc" : "mb";
        // Cases on a file of an earlier version are recognised by the words "older file" in their
        // data tag.
        const bool olderFile = QByteArray(QTest::currentDataTag()).contains("older file");
        if (olderFile && TestSupport::onServer())
            QSKIP("a server's tables are never of an earlier version");
        // The earlier rows go in before the reopen, so they carry NULLs as an earlier version
        // wrote them.
        insertRows(*db, table, before);
        if (olderFile)
            reopenAsEarlierVersion(*db);
        fill(columns, rows);

        const GridSave::Outcome out = runSave();
        QCOMPARE(out.result, GridSave::Outcome::Result::Saved);
        QCOMPARE(out.target,
                 columns == 10 ? Decode::GridTable::Sensors : Decode::GridTable::Surveys);
        QCOMPARE((QList<int>{out.stored, out.duplicates, out.errors, out.blank}), counts);
        QCOMPARE(dump(*db, table), after);
        // A save writes only to its own table; the other one stays empty.
        QCOMPARE(countOf(*db, table == "mc" ? "mb" : "mc"), 0);
        QCOMPARE(messages(), QStringList{"提示: " + message});
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Information);
        // The notice is gone and the tool bar back before the message shows.
        QCOMPARE((QList<int>{window.begins, window.ends}), (QList<int>{1, 1}));
        // The end hook has run before the message shows.
        QVERIFY(!busyAtMessage);
        QVERIFY(!db->inTransaction());

        // The grid is not changed by saving, so a second save stores nothing new and
        // discards the same rows.
        dialogs->clear();
        const GridSave::Outcome again = runSave();
        QCOMPARE(again.stored, 0);
        // Everything stored the first time now adds to the duplicates; in the first case that is 3
        // + 1 = 4.
        QCOMPARE(again.duplicates, out.stored + out.duplicates);
        QCOMPARE(again.errors, out.errors);
        QCOMPARE(dump(*db, table), after);
        QCOMPARE(messages(), QStringList{"提示: " + message});
    }

    // A recording-box answer as it came from the line: twelve readings of two sensors, the
    // 4th and 9th with an empty first value, the last one cut off after its number.
    // Decoded by the real decoder and saved twice, each reading is stored once, and the
    // missing values are empty texts.
    void recordingBoxAnswerSavedTwice_data() {
        // When true, the readings are already in the table as an earlier version stored them.
        QTest::addColumn<bool>("olderFile"); // the readings already stored with NULL
        QTest::newRow("new file") << false;
        QTest::newRow("file of an earlier version") << true;
    }
    void recordingBoxAnswerSavedTwice() {
        QFETCH(bool, olderFile);
        if (olderFile && TestSupport::onServer())
            QSKIP("a server's tables are never of an earlier version");
        const QByteArray answer = QByteArray::fromHex(
            "245432363132303130383030f434b43130323033f63132333435ff32353030c73733359f54323631"
            "32303130383130f534b43130323034f731323334368032353031c83733359f543236313230313038"
            "3230f634b43130323033f631323334378132353032c93733359f5432363132303130383330f734b4"
            "3130323034f78032353033ca3733359f5432363132303130383430f834b43130323033f631323334"
            "398332353034cb3733359f5432363132303130383530f934b43130323034f73132333530fb323530"
            "35cc3733359f5432363132303130393030f534b43130323033f63132333531fc32353036cd373335"
            "9f5432363132303130393130f634b43130323034f73132333532fd32353037ce3733359f54323631"
            "32303130393230f734b43130323033f68032353038cf3733359f5432363132303130393330f834b4"
            "3130323034f73132333534ff32353039d03733359f5432363132303130393430f934b43130323033"
            "f631323335358032353130c83733359f5432363132303130393530fa34b43130323034f721");
        // The bytes go to the real decoder with an empty second argument; the expected rows are
        // built below from the test's own rules, not read from the bytes.
        const Decode::Result decoded = Decode::decodeRecordingBoxAnswer(answer, {});
        QCOMPARE(decoded.rows.size(), 12);
        QCOMPARE(decoded.answerErrors, 0);
        // Filled under the sensor titles, so the decoded rows are numbered as a download would be.
        fill(kSensorTitles, decoded.rows);

        QStringList expected;
        // Even k is sensor 10203 and odd k is 10204. The hour is 8 + k/6 and the minute (k%6)*10,
        // so k = 7 is 09:10. data1 is (12345+k)/10, so 1234.5 at k = 0. data2 is (2500+k)/1000, so
        // 2.507 at k = 7.
        for (int k = 0; k < 12; ++k) {
            const QString number = k % 2 ? "10204" : "10203";
            const QString time = QString("2026-12-01 %1:%2:00")
                                     .arg(8 + k / 6, 2, 10, QChar('0'))
                                     .arg(k % 6 * 10, 2, 10, QChar('0'));
            // Reading 11 has no data1, data2 or temperature; readings 3 and 8 lack only data1.
            const bool cut = k == 11, empty = k == 3 || k == 8;
            const QString data1 = cut || empty ? "" : QString::number((12345 + k) / 10.0);
            const QString data2 = cut ? "" : QString::number((2500 + k) / 1000.0);
            const QString temperature = cut ? "" : "23.5";
            expected << QStringList{number, time,  "QLPC-04", "智能弦式压力盒", data1,
                                    "με",   data2, "MPa",     temperature}
                            .join('|');
        }
        // Every empty value is first stored as NULL. After the reopen, only the number, time and
        // data1 columns become empty texts, so the cut reading still shows "null" for its data2
        // and temperature.
        if (olderFile) {
            QStringList stored;
            for (QString row : expected) {
                // What an earlier version bound for the empty values.
                QStringList values = row.split('|');
                for (QString& v : values)
                    if (v.isEmpty())
                        v = "null";
                stored << values.join('|');
            }
            insertRows(*db, "mc", stored);
            reopenAsEarlierVersion(*db);
            // Opening it made the empty values of a reading's identity empty texts.
            expected.clear();
            for (const QString& row : stored) {
                QStringList values = row.split('|');
                for (int identity : {0, 1, 4})
                    if (values[identity] == "null")
                        values[identity].clear();
                expected << values.join('|');
            }
        }

        // On a new file the first save stores 12 and the second finds 12 duplicates. On the older
        // file both saves find all 12 already there, and the table never changes.
        for (int save = 1; save <= 2; ++save) {
            const GridSave::Outcome out = runSave();
            QCOMPARE(out.result, GridSave::Outcome::Result::Saved);
            QCOMPARE(out.stored, olderFile || save == 2 ? 0 : 12);
            QCOMPARE(out.duplicates, olderFile || save == 2 ? 12 : 0);
            QCOMPARE(dump(*db, "mc"), expected);
        }
    }

    void noData_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<bool>("databaseOpen");
        QTest::addColumn<int>("blankRows");
        QTest::newRow("start-up grid")
            << 10 << Rows{blank(10), blank(10), blank(10), blank(10)} << true << 4;
        // An index cell alone does not make a row count as data: both rows are blank.
        QTest::newRow("every row blanked, index cells left")
            << 8 << Rows{{"1", "", "", "", "", "", "", ""}, blank(8)} << true << 2;
        QTest::newRow("title row only") << 10 << Rows{} << true << 0;
        // With the database closed as well, the no-data message is the one shown, not the database
        // error.
        QTest::newRow("no database either: the first message counts")
            << 10 << Rows{blank(10)} << false << 1;
    }
    void noData() {
        QFETCH(int, columns);
        QFETCH(Rows, rows);
        QFETCH(bool, databaseOpen);
        QFETCH(int, blankRows);
        if (!databaseOpen)
            db->close();
        fill(columns, rows);
        const GridSave::Outcome out = runSave();
        QCOMPARE(out.result, GridSave::Outcome::Result::NoData);
        QCOMPARE(out.blank, blankRows);
        QCOMPARE(messages(), QStringList{"提示: 无数据可保存 ，请先读取数据！"});
        // begin and end each run once, even when there is nothing to save.
        QCOMPARE((QList<int>{window.begins, window.ends}), (QList<int>{1, 1}));
        if (databaseOpen)
            QCOMPARE(countOf(*db, "mc") + countOf(*db, "mb"), 0);
    }

    // A closed database fails the save with one error box: the app title as caption and the
    // not-saved line, then the database's not-open text.
    void databaseNotOpen() {
        db->close();
        fill(10, {S("00000001", "2018-09-04 10:30:15", "1")});
        const GridSave::Outcome out = runSave();
        QCOMPARE(out.result, GridSave::Outcome::Result::Failed);
        QCOMPARE(out.stored, 0);
        QCOMPARE(messages(),
                 QStringList{ErrorReport::kAppTitle + ": " + notSavedText(*db, db->notOpenText())});
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        QVERIFY(!window.busy);
    }

    // A statement that fails part-way: a trigger refuses one row. ABORT undoes that
    // statement only (rows go in several to a statement, so here all ten), ROLLBACK the
    // whole transaction, as a full disk or I/O error does. A server keeps nothing of a save
    // that failed.
    void failurePartWay_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("raise");
        QTest::addColumn<int>("kept");
        // kept is 0 in every case, since a failed save leaves no rows behind.
        QTest::newRow("sensor rows, statement refused") << 10 << "abort" << 0;
        QTest::newRow("survey rows, statement refused") << 8 << "abort" << 0;
        QTest::newRow("sensor rows, transaction lost") << 10 << "rollback" << 0;
    }
    void failurePartWay() {
        QFETCH(int, columns);
        QFETCH(QString, raise);
        QFETCH(int, kept);
        const QString table = columns == 10 ? "mc" : "mb";
        // A server refuses the row through TestSupport::failWhen. SQLite uses a trigger that
        // raises the given conflict action for the 'BOOM' row.
        if (db->isServer()) {
            TestSupport::failWhen(*db, "refuse", "insert", table, "new.sensorno='BOOM'",
                                  "拒绝写入测试行");
            kept = 0;
        } else {
            db->ExecSQL1(
                QString("create trigger refuse before insert on %1 when "
                        "new.sensorno='BOOM' begin select raise(%2, '拒绝写入测试行'); end")
                    .arg(table, raise));
        }
        Rows rows;
        // The sixth row is 'BOOM'. runSave(3) reports progress every 3 rows, so events run both
        // before and after the refused row.
        for (int i = 0; i < 10; ++i) {
            const QString number = i == 5 ? "BOOM" : QString::number(i);
            rows << (columns == 10 ? S(number, "2018-09-04 10:30:15", "1")
                                   : V(number, "2018-09-04 10:30", "30", "1.0", "0", "0"));
        }
        fill(columns, rows);

        const GridSave::Outcome out = runSave(3);
        QCOMPARE(out.result, GridSave::Outcome::Result::Failed);
        QCOMPARE(out.stored, kept);
        QCOMPARE(countOf(*db, table), kept);
        QStringList numbers;
        for (const QString& row : dump(*db, table))
            numbers << row.section('|', 0, 0);
        // With kept rows, only the numbers before 'BOOM' would be present; with 0, none at all.
        QCOMPARE(numbers, (kept ? QStringList{"0", "1", "2", "3", "4"} : QStringList()));
        // One error box with the database's text, no "saved" notice.
        QCOMPARE(dialogs->calls.size(), 1);
        QCOMPARE(dialogs->last().caption, ErrorReport::kAppTitle);
        QCOMPARE(dialogs->last().icon, Dialogs::Icon::Error);
        QVERIFY2(dialogs->last().text.contains("拒绝写入测试行"), qPrintable(dialogs->last().text));
        // The window is given back and the connection is usable again.
        QCOMPARE((QList<int>{window.begins, window.ends}), (QList<int>{1, 1}));
        QVERIFY(!window.busy);
        QVERIFY(!db->inTransaction());
        // The server form names the table when the trigger is dropped.
        db->ExecSQL1(db->isServer() ? QString("drop trigger refuse on %1").arg(table)
                                    : QString("drop trigger refuse"));
        dialogs->clear();
        // Once the trigger is gone, the same grid stores every row not kept, which shows that the
        // connection works again.
        QCOMPARE(runSave().stored, 10 - kept);
    }

    // other holds an open Transaction for the whole save. saving's 50 ms busy timeout keeps the
    // wait short before the save fails with the database's "database is locked" text.
    void lockedDatabase() {
        if (TestSupport::onServer())
            QSKIP("a server locks rows, not the database");
        Database other;
        QVERIFY(other.openLike(*db));
        Transaction hold(other);
        Database saving;
        saving.setBusyTimeout(50);
        QVERIFY(saving.openLike(*db));
        fill(10, {S("00000001", "2018-09-04 10:30:15", "1")});
        const GridSave::Outcome out = GridSave(saving, window.hooks()).save(grid->grid(), table());
        QCOMPARE(out.result, GridSave::Outcome::Result::Failed);
        QCOMPARE(messages(), QStringList{ErrorReport::kAppTitle + ": " +
                                         notSavedText(saving, "database is locked")});
        QVERIFY(!window.busy);
        // After the holder rolls back, the table is empty: nothing of the failed save landed.
        hold.rollback();
        QCOMPARE(countOf(*db, "mc"), 0);
    }

    // Nobody sees a half-saved grid: until the end, another connection sees the table as
    // it was, so a crash part-way leaves it so.
    void rowsAppearAtTheEnd() {
        // 1000 rows with progress every 250 give calls at 250, 500, 750 and 1000. At each one a
        // second connection counts the table.
        Rows rows;
        for (int i = 0; i < 1000; ++i)
            rows << S(QString::number(i), "2018-09-04 10:30:15", "1");
        fill(10, rows);
        Database reader;
        QVERIFY(reader.openLike(*db));
        QList<int> seen;
        window.onProgress = [&] { seen << countOf(reader, "mc"); };
        QCOMPARE(runSave(250).stored, 1000);
        // Every mid-save count is 0, so the rows become visible only when the save ends.
        QCOMPARE(seen, (QList<int>{0, 0, 0, 0}));
        QCOMPARE(countOf(reader, "mc"), 1000);
    }

    // 1050 is not a multiple of 500, so no call is made at the last row.
    void progressEveryNRows() {
        Rows rows;
        for (int i = 0; i < 1050; ++i)
            rows << S(QString::number(i), "2018-09-04 10:30:15", "1");
        fill(10, rows);
        runSave(500);
        QCOMPARE(window.progress, (Calls{{500, 1050}, {1000, 1050}}));
    }

    // A press of "保存" that runs among the pending events of a save is refused quietly.
    void saveDuringSave() {
        Rows rows;
        for (int i = 0; i < 20; ++i)
            rows << S(QString::number(i), "2018-09-04 10:30:15", "1");
        fill(10, rows);
        Window inner;
        QList<GridSave::Outcome::Result> nested;
        window.onProgress = [&] {
            nested << GridSave(*db, inner.hooks()).save(grid->grid(), table()).result;
        };
        QCOMPARE(runSave(10).stored, 20);
        // Both nested saves return Busy before their begin hook runs, and the only message is the
        // outer save's.
        QCOMPARE(nested, (QList<GridSave::Outcome::Result>{GridSave::Outcome::Result::Busy,
                                                           GridSave::Outcome::Result::Busy}));
        QCOMPARE(inner.begins, 0);
        QCOMPARE(messages(), QStringList{"提示: 数据保存完毕!"});
    }

    // Events run during the save; a grid changed by one of them (rows deleted, a new
    // download begun) does not leak into the save that is running.
    void gridChangedDuringSave() {
        Rows rows;
        for (int i = 0; i < 30; ++i)
            rows << S(QString::number(i), "2018-09-04 10:30:15", "1");
        fill(10, rows);
        window.onProgress = [&] { grid->grid().clearDataRows(); };
        QCOMPARE(runSave(10).stored, 30);
        QCOMPARE(countOf(*db, "mc"), 30);
    }

    void deleteRows_data() {
        // Ranges use grid rows, where row 0 is the title row, so a model index is the grid row
        // minus 1.
        QTest::addColumn<Ranges>("selection"); // ranges of grid rows
        QTest::addColumn<QList<int>>("blanked");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no data row current") << Ranges{} << QList<int>{} << true;
        QTest::newRow("one row") << Ranges{{2, 2}} << QList<int>{2} << false;
        QTest::newRow("a range") << Ranges{{2, 4}} << QList<int>{2, 3, 4} << false;
        QTest::newRow("rows picked one by one")
            << Ranges{{1, 1}, {3, 3}} << QList<int>{1, 3} << false;
        QTest::newRow("down to the last row") << Ranges{{4, 5}} << QList<int>{4, 5} << false;
    }
    void deleteRows() {
        QFETCH(Ranges, selection);
        QFETCH(QList<int>, blanked);
        QFETCH(bool, refused);
        grid->setRowSelect(true);
        Rows rows;
        for (int i = 0; i < 5; ++i)
            rows << S(QString::number(i), "2018-09-04 10:30:15", "1");
        fill(10, rows);
        auto* model = grid->selectionModel();
        // Each range is selected across all ten columns.
        for (const auto& [top, bottom] : selection)
            model->select(
                QItemSelection(grid->grid().index(top - 1, 0), grid->grid().index(bottom - 1, 9)),
                QItemSelectionModel::Select);
        // The current row goes to the top of the last range without changing the selection. With
        // no selection there is no current data row, and the call is refused with the title-row
        // message.
        if (!selection.isEmpty())
            model->setCurrentIndex(grid->grid().index(selection.last().first - 1, 0),
                                   QItemSelectionModel::NoUpdate);

        GridSave::blankSelectedRows(*grid);

        QCOMPARE(messages(), refused ? QStringList{"提示: 标题栏不能删除！"} : QStringList());
        // Still the title row plus five: selected rows are emptied, not removed.
        QCOMPARE(grid->gridRowCount(), 6);
        QCOMPARE(grid->cell(1, 0), kSensorTitles[1]);
        // A data row is empty exactly when it was in the selection.
        for (int r = 1; r <= 5; ++r)
            QCOMPARE(grid->grid().rowTexts(r).join("").isEmpty(), blanked.contains(r));
    }
};

QTEST_MAIN(GridSaveTest)
#include "app_gridsave_test.moc"
