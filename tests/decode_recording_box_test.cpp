// The recording box's text answers: framing, check bytes, splitting into fields,
// and the walk over six-field readings with its malformed and rejected readings.
#include "common/Text.h"
#include "link/DecodeDownload.h"
#include "link/DecodeGridLayouts.h"
#include "link/DecodeRecordingBox.h"
#include "link/DecodeTextAnswer.h"

#include "support/SimGenQt.h"

#include <QtTest>

using Decode::TextAnswer;
using SimGenQt::bytesOf;

namespace {

// A field with its check byte, worked out independently of the decoder.
QByteArray field(const QByteArray& text) {
    simgen::Bytes b;
    simgen::appendField(b, text.toStdString());
    return bytesOf(b);
}

// Fields are joined with nothing between them; the splitter finds where each ends from its check
// byte.
QByteArray fields(const QStringList& texts) {
    QByteArray out;
    for (const auto& t : texts)
        out += field(t.toLatin1());
    return out;
}

QByteArray answer(const QStringList& texts) {
    return "$" + fields(texts) + "!";
}

// One six-field reading in the order the decoder walks: time, type code, sensor number, two values
// and temperature. The default time field decodes as 2018-09-04 10:30.
QStringList reading(const QString& type, const QString& number, const QString& v1,
                    const QString& v2, const QString& temperature,
                    const QString& time = "T1809041030") {
    return {time, type, number, v1, v2, temperature};
}

} // namespace

class DecodeRecordingBoxTest : public QObject {
    Q_OBJECT
private slots:
    void checkByte() {
        QCOMPARE(Decode::fieldCheck("4"), 0xB4);
        // "T" stays in the text but is not added.
        QCOMPARE(Decode::fieldCheck("T1809041030"), 0xFA);
        QCOMPARE(Decode::fieldCheck("T"), 0x80);
        QCOMPARE(Decode::fieldCheck(""), 0x80);
    }

    void framing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("frame");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("errors");
        // F is the frame kind of a well-formed answer that holds fields.
        const int F = int(TextAnswer::Frame::Fields);
        // Without any "$", nothing is framed, whether or not bytes arrived.
        QTest::newRow("no $") << fields({"12", "34"}) + "!" << int(TextAnswer::Frame::NoStart)
                              << QStringList{} << 0;
        QTest::newRow("nothing received")
            << QByteArray() << int(TextAnswer::Frame::NoStart) << QStringList{} << 0;
        // A lone "$" must not count as an answer of no fields (a command's success).
        QTest::newRow("lone $") << QByteArray("$") << int(TextAnswer::Frame::NoData)
                                << QStringList{} << 0;
        QTest::newRow("noise then lone $")
            << QByteArray("\x1d$") << int(TextAnswer::Frame::NoData) << QStringList{} << 0;
        QTest::newRow("$!") << QByteArray("$!") << int(TextAnswer::Frame::NoData) << QStringList{}
                            << 0;
        QTest::newRow("noise then $!")
            << QByteArray("\x1d\x1e$!") << int(TextAnswer::Frame::NoData) << QStringList{} << 0;
        QTest::newRow("fields") << answer({"T1809041030", "4", "-12.5"}) << F
                                << QStringList{"T1809041030", "4", "-12.5"} << 0;
        // Without a closing "!", the fields run to the end of the bytes, and the trailing "5",
        // which has no check byte, forms no field.
        QTest::newRow("no closing !, runs to the end")
            << "$" + fields({"12", "34"}) + "5" << F << QStringList{"12", "34"} << 0;
        QTest::newRow("! before the last $ does not close it")
            << "!$" + fields({"12", "34"}) << F << QStringList{"12", "34"} << 0;
        // Splitting starts at the last "$", so an earlier complete answer and a "!" before that
        // "$" are ignored.
        QTest::newRow("from the last $")
            << "$" + fields({"99"}) + "$" + fields({"12"}) + "!" << F << QStringList{"12"} << 0;
        // A field whose check byte does not match stays in its place as "--" and adds one to
        // errorCount.
        QTest::newRow("wrong check byte") << "$" + field("12") + "34\xC5" + field("56") + "!" << F
                                          << QStringList{"12", "--", "56"} << 1;
        QTest::newRow("check byte alone is an empty field")
            << QByteArray("$\x80!") << F << QStringList{""} << 0;
        // Text that is never followed by a check byte forms no field at all.
        QTest::newRow("text without check byte") << QByteArray("$123!") << F << QStringList{} << 0;
    }
    void framing() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, frame);
        const TextAnswer a = Decode::splitTextAnswer(bytes);
        QCOMPARE(int(a.frame), frame);
        QTEST(a.fields, "fields");
        QTEST(a.errorCount, "errors");
        // None of these answers reach a capacity, so truncated must stay false.
        QVERIFY(!a.truncated);
    }

    void outcomes() {
        // Without a "$", the result is a transfer error, and gridRowCount still reports 1, the
        // title row alone.
        const auto noStart = Decode::decodeRecordingBoxAnswer("garbage", {});
        QCOMPARE(noStart.outcome, Link::Outcome::TransferError);
        QVERIFY(noStart.rows.isEmpty());
        QCOMPARE(noStart.gridRowCount(), 1);

        const auto noData = Decode::decodeRecordingBoxAnswer("$!", {});
        QCOMPARE(noData.outcome, Link::Outcome::NoData);
        QVERIFY(noData.rows.isEmpty());

        const auto rows =
            Decode::decodeRecordingBoxAnswer(answer(reading("4", "1", "1", "1", "1")), {});
        // One complete reading gives Outcome::None and exactly one row.
        QVERIFY(rows.outcome == Link::Outcome::None);
        QCOMPARE(rows.rows.size(), 1);
    }

    void capacityStopsTheSplit() {
        QStringList many;
        for (int i = 0; i < 70; ++i)
            many << QString::number(i);
        // Splitting stops once the capacity is reached: fields "0" to "63" are kept, the last
        // being the 64th, and truncated is set. An answer of exactly 64 fields with capacity 64 is
        // not truncated.
        const TextAnswer a = Decode::splitTextAnswer(answer(many), Decode::kCommandFieldCapacity);
        QCOMPARE(a.fields.size(), Decode::kCommandFieldCapacity);
        QCOMPARE(a.fields.last(), QString("63"));
        QVERIFY(a.truncated);
        const TextAnswer exact = Decode::splitTextAnswer(answer(many.mid(0, 64)), 64);
        QCOMPARE(exact.fields.size(), 64);
        QVERIFY(!exact.truncated);
    }

    void example() {
        const auto result = Decode::decodeRecordingBoxAnswer(
            answer(reading("4", "10203", "12345", "2500", "735")), {});
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows[0],
                 (QStringList{"1", "10203", "2018-09-04 10:30", "QLPC-04", "智能弦式压力盒",
                              "1234.5", "με", "2.5", "MPa", "23.5"}));
        // A row has exactly as many cells as the sensor grid layout has columns.
        QCOMPARE(result.rows[0].size(), Decode::sensorGridLayout().columnCount());
        QCOMPARE(result.answerErrors, 0);
    }

    // Value, temperature and time cells of one reading.
    void cells_data() {
        QTest::addColumn<QStringList>("reading");
        QTest::addColumn<QStringList>("cells"); // columns 2, 5, 7, 9
        // For type 4, 10203 / 10 = 1020.3 and -5 / 1000 = -0.005, and a temperature of 500 is (500
        // - 500) / 10 = 0.0.
        QTest::newRow("divide by 10 and 1000")
            << reading("4", "1", "10203", "-5", "500")
            << QStringList{"2018-09-04 10:30", "1020.3", "-0.005", "0.0"};
        // Type 10 divides both values by 1, and temperature 499 gives (499 - 500) / 10 = -0.1.
        QTest::newRow("divisor 1") << reading("10", "1", "7", "0", "499")
                                   << QStringList{"2018-09-04 10:30", "7", "0", "-0.1"};
        // Type 41 divides by 100, so 150 becomes 1.5 and 12345 becomes 123.45.
        QTest::newRow("divisor 100") << reading("41", "1", "150", "12345", "1000")
                                     << QStringList{"2018-09-04 10:30", "1.5", "123.45", "50.0"};
        // Decimal and blank-padded fields are parsed before dividing: 1.5 / 10 = 0.15 and 12 /
        // 1000 = 0.012.
        QTest::newRow("decimal and blanks")
            << reading("4", "1", "1.5", " 12 ", "735.5")
            << QStringList{"2018-09-04 10:30", "0.15", "0.012", "23.6"};
        QTest::newRow("exponent") << reading("4", "1", "1e3", "-2E-1", "264.5")
                                  << QStringList{"2018-09-04 10:30", "100", "-0.0002", "-23.6"};
        // A temperature of zero, written either way, shows "--" instead of -50.0.
        QTest::newRow("zero temperature")
            << reading("4", "1", "0", "0", "0") << QStringList{"2018-09-04 10:30", "0", "0", "--"};
        QTest::newRow("zero temperature as decimal")
            << reading("4", "1", "0", "0", "0.0")
            << QStringList{"2018-09-04 10:30", "0", "0", "--"};
        // Fields that do not parse as numbers are copied into their cells unchanged.
        QTest::newRow("not numbers stay as received")
            << reading("4", "1", "--", "12a", "abc")
            << QStringList{"2018-09-04 10:30", "--", "12a", "abc"};
        // A short time field leaves the missing parts empty in the date and time layout, and
        // digits past the minutes are dropped.
        QTest::newRow("short time field") << reading("4", "1", "1", "1", "600", "T1809")
                                          << QStringList{"2018-09- :", "0.1", "0.001", "10.0"};
        QTest::newRow("long time field") << reading("4", "1", "1", "1", "600", "T180904103059")
                                         << QStringList{"2018-09-04 10:30", "0.1", "0.001", "10.0"};
    }
    void cells() {
        QFETCH(QStringList, reading);
        const auto result = Decode::decodeRecordingBoxAnswer(answer(reading), {});
        QCOMPARE(result.rows.size(), 1);
        const auto& row = result.rows[0];
        QTEST((QStringList{row[2], row[5], row[7], row[9]}), "cells");
    }

    // Type codes: from the table; past it (either way) the row stays with the code
    // as model and undivided values; not an integer rejects the reading.
    void typeCodes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("cells"); // columns 3, 4, 5, 6, 8; empty: rejected
        // In-table codes give model name, type name, the divided value and the units. Codes past
        // the table show the code after a prefix as the model, leave the name and units empty, and
        // keep 12345 undivided.
        QTest::newRow("in table") << "38"
                                  << QStringList{"QLPW-38", "孔隙水压计", "1234.5", "με", "MPa"};
        // A sign and leading zeros are accepted, so "+004" reads as type 4.
        QTest::newRow("leading zeros and sign")
            << "+004" << QStringList{"QLPC-04", "智能弦式压力盒", "1234.5", "με", "MPa"};
        QTest::newRow("48") << "48" << QStringList{"类型48", "", "12345", "", ""};
        QTest::newRow("huge") << "70000" << QStringList{"类型70000", "", "12345", "", ""};
        QTest::newRow("negative") << "-1" << QStringList{"类型-1", "", "12345", "", ""};
        // Rejected codes: a failed field, a decimal, a value beyond int, and type 46, whose
        // divisor is 0, when its values are numbers.
        QTest::newRow("failed check") << "--" << QStringList{};
        QTest::newRow("decimal") << "4.0" << QStringList{};
        QTest::newRow("beyond 32 bits") << "99999999999" << QStringList{};
        QTest::newRow("divisor 0 with numbers") << "46" << QStringList{};
    }
    void typeCodes() {
        QFETCH(QString, type);
        QFETCH(QStringList, cells);
        const auto result =
            Decode::decodeRecordingBoxFields(reading(type, "1", "12345", "2500", "735"), {});
        // An empty cells list marks a rejected reading: no row is made and exactly one answer
        // error is counted.
        if (cells.isEmpty()) {
            QCOMPARE(result.rows.size(), 0);
            QCOMPARE(result.answerErrors, 1);
            return;
        }
        QCOMPARE(result.rows.size(), 1);
        const auto& row = result.rows[0];
        QCOMPARE((QStringList{row[3], row[4], row[5], row[6], row[8]}), cells);
        QCOMPARE(result.answerErrors, 0);
    }

    void divisorZeroWithoutNumbersIsShown() {
        // With divisor 0, values that are not numbers are shown as received, so the reading is
        // kept.
        const auto result =
            Decode::decodeRecordingBoxFields(reading("46", "1", "--", "x", "735"), {});
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows[0][3], QString("QLLS-46"));
        QCOMPARE(result.rows[0][5], QString("--"));
        QCOMPARE(result.rows[0][7], QString("x"));
    }

    // The walk over readings: skipped fields, out-of-step readings, rejected ones
    // and the last reading that lacks fields. Rows are listed by sensor number.
    void walk_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("errors");
        // Each reading carries its own sensor number, A, B or C, so the rows show which readings
        // survived the walk.
        const QStringList a = reading("4", "A", "1", "1", "735");
        const QStringList b = reading("4", "B", "1", "1", "735");
        const QStringList c = reading("4", "C", "1", "1", "735");
        QTest::newRow("three readings") << a + b + c << QStringList{"A", "B", "C"} << 0;
        // Fields before the first time field are skipped without counting an error.
        QTest::newRow("leading fields skipped")
            << QStringList{"x", "", "5"} + a + b << QStringList{"A", "B"} << 0;
        // A reading with one field missing or one extra is dropped as a single error, and the walk
        // picks up again at the next reading.
        QTest::newRow("reading one field short")
            << a.mid(0, 5) + b + c << QStringList{"B", "C"} << 1;
        QTest::newRow("reading one field long")
            << a + QStringList{"9"} + b + c << QStringList{"B", "C"} << 1;
        // Once out of step, fields are skipped until a time field appears; none does, so nothing
        // more is decoded.
        QTest::newRow("out of step, no T after")
            << a.mid(0, 4) + QStringList{"1", "2", "3", "4", "5", "6"} << QStringList{} << 1;
        QTest::newRow("rejected reading then a good one")
            << reading("--", "A", "1", "1", "735") + b << QStringList{"B"} << 1;
        // The last reading may end early once it has its type and number, and its missing cells
        // are left empty. Ending before the type is one error and gives no row.
        QTest::newRow("last reading lacks fields") << a + b.mid(0, 3) << QStringList{"A", "B"} << 0;
        QTest::newRow("last reading lacks its type") << a + b.mid(0, 1) << QStringList{"A"} << 1;
        QTest::newRow("no fields") << QStringList{} << QStringList{} << 0;
        // A time field six places after a complete reading starts a last reading with no type,
        // which counts as one error.
        QTest::newRow("T field six on is last") << a + QStringList{"T1"} << QStringList{"A"} << 1;
    }
    void walk() {
        QFETCH(QStringList, fields);
        const auto result = Decode::decodeRecordingBoxFields(fields, {});
        QStringList numbers;
        for (qsizetype i = 0; i < result.rows.size(); ++i) {
            // Column 0 numbers the rows from 1 in output order, and every row has ten cells even
            // when fields were missing.
            QCOMPARE(result.rows[i][0], QString::number(i + 1));
            QCOMPARE(result.rows[i].size(), 10);
            numbers << result.rows[i][1];
        }
        QTEST(numbers, "numbers");
        QTEST(result.answerErrors, "errors");
    }

    void lastReadingMissingFieldsAreEmpty() {
        // The missing value and temperature cells are empty, while the names and units still come
        // from type 4.
        const auto result = Decode::decodeRecordingBoxFields({"T1809041030", "4", "7"}, {});
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows[0], (QStringList{"1", "7", "2018-09-04 10:30", "QLPC-04",
                                              "智能弦式压力盒", "", "με", "", "MPa", ""}));
    }

    // A failed check counts once when splitting, and once more when it rejects the
    // reading; the next reading decodes normally.
    void failedCheckInTypeField() {
        // The type field "4" carries a byte that does not match its check, so the first reading is
        // rejected and the row numbering starts from the next reading.
        QByteArray bytes = "$" + fields({"T1809041030"}) + "4\x81" + fields({"5", "1", "1", "735"});
        bytes += fields(reading("4", "6", "10", "10", "735")) + "!";
        const auto result = Decode::decodeRecordingBoxAnswer(bytes, {});
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows[0][1], QString("6"));
        QCOMPARE(result.rows[0][0], QString("1"));
        QCOMPARE(result.answerErrors, 2);
    }

    void failedCheckInValueField() {
        QByteArray bytes =
            "$" + fields({"T1809041030", "4", "5"}) + "12345\x81" + fields({"2500", "735"}) + "!";
        const auto result = Decode::decodeRecordingBoxAnswer(bytes, {});
        QCOMPARE(result.rows.size(), 1);
        // A failed value field becomes "--" in its cell and the reading is kept, so only the split
        // counts the error.
        QCOMPARE(result.rows[0][5], QString("--"));
        QCOMPARE(result.rows[0][7], QString("2.5"));
        QCOMPARE(result.answerErrors, 1);
    }

    void aliases_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("alias") << "10203"
                               << "坝顶测点";
        QTest::newRow("no alias") << "10204"
                                  << "10204";
        QTest::newRow("empty alias keeps number") << "10205"
                                                  << "10205";
        // Maps hold folded keys, so any mix of ASCII case finds the name.
        QTest::newRow("lower case") << "k12"
                                    << "边坡K12";
        QTest::newRow("upper case") << "K12"
                                    << "边坡K12";
        QTest::newRow("mixed case") << "aB12"
                                    << "AB测点";
    }
    void aliases() {
        QFETCH(QString, number);
        // "10203" and "10205" are stored as written and the other keys through Text::foldKey. An
        // empty name falls back to showing the number.
        const Decode::AliasMap map{{"10203", "坝顶测点"},
                                   {"10205", ""},
                                   {Text::foldKey("K12"), "边坡K12"},
                                   {Text::foldKey("Ab12"), "AB测点"}};
        const auto result =
            Decode::decodeRecordingBoxFields(reading("4", number, "1", "1", "735"), map);
        QCOMPARE(result.rows.size(), 1);
        QTEST(result.rows[0][1], "shown");
    }

    void agreesWithGeneratedAnswers_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("count");
        for (quint64 seed : {1ull, 5ull, 99ull, 123456789ull})
            QTest::addRow("seed %llu", seed) << seed << int(200 + seed % 300);
    }
    void agreesWithGeneratedAnswers() {
        QFETCH(quint64, seed);
        QFETCH(int, count);
        const auto a = simgen::boxAnswer(seed, count);
        Decode::DownloadContext context;
        context.sensorAliases = SimGenQt::aliasesOf(a.aliases);
        // The generated bytes are decoded with the generator's aliases, and the rows, error count
        // and outcome must match what the generator recorded. firstDifference names the first row
        // that differs.
        const auto result = Decode::decodeDownload(4, bytesOf(a.bytes), context);
        const QString diff = SimGenQt::firstDifference(result.rows, SimGenQt::rowsOf(a.rows));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(result.answerErrors, a.answerErrors);
        QVERIFY(result.outcome == Link::Outcome::None);
    }
};

QTEST_GUILESS_MAIN(DecodeRecordingBoxTest)
#include "decode_recording_box_test.moc"
