// The 20-byte sensor records of the tester and of the inclinometer's ordinary
// readings: every cell text of a row, record framing, and agreement with answers
// built by simgen.
#include "link/DecodeDownload.h"
#include "link/DecodeGridLayouts.h"
#include "link/DecodeSensorRecords.h"
#include "link/SensorTypeTable.h"

#include "support/SimGenQt.h"

#include <QSet>
#include <QtTest>

namespace {

// Checks the decoder for 20-byte sensor records. Record builds one record's bytes, answerOf frames
// records the way an answer arrives, and decodeOne decodes a single record and returns its first
// row. Table-driven slots change one field of a default Record and compare one cell text. The
// whole-row, alias and framing tests call decodeSensorRecords directly, and the capacity and
// generated-answer tests go through decodeDownload with a kind number. The type table is also
// checked entry by entry.
struct Record {
    // The default time is packed BCD; the timeAndNumber rows show these six bytes read as
    // 2018-09-04 10:30:15, and the default number reads as 00123456.
    QByteArray time = QByteArray::fromHex("180904103015");
    QByteArray number = QByteArray::fromHex("00123456");
    quint8 type = 1;
    quint8 flags = 0;
    quint16 value1 = 0;
    quint16 value2 = 0;
    quint16 temperature = 0;

    // Lays out 6 time bytes, a zero byte, 4 number bytes, a zero byte, type and flags, then
    // value1, value2 and temperature: 6+1+4+1+1+1+6 = 20 bytes.
    QByteArray bytes() const {
        QByteArray b = time;
        b += char(0x00);
        b += number;
        b += char(0x00);
        b += char(type);
        b += char(flags);
        // Each value goes low byte first, so 12345 (0x3039) becomes 0x39 then 0x30.
        for (quint16 v : {value1, value2, temperature}) {
            b += char(v & 0xFF);
            b += char(v >> 8);
        }
        return b;
    }
};

// An answer as the instrument sends it: a byte before the records, one after.
QByteArray answerOf(const QList<Record>& records) {
    // With the leading and trailing byte, one record makes 22 bytes, the smallest answer the
    // recordCount rows show yielding a row.
    QByteArray a(1, char(0x0D));
    for (const auto& r : records)
        a += r.bytes();
    return a + char(0x0D);
}

// rows.value(0) returns an empty Row when nothing was decoded, so a failed decode shows up as
// empty cells instead of an out-of-range access.
Decode::Row decodeOne(const Record& r, const Decode::AliasMap& aliases = {}) {
    const auto result = Decode::decodeSensorRecords(answerOf({r}), aliases);
    return result.rows.value(0);
}

} // namespace

class DecodeSensorRecordsTest : public QObject {
    Q_OBJECT
private slots:
    // Scaling by the flags, negation, the one- and three-decimal patterns with
    // rounding half away from zero, and the marker 61423.
    void values_data() {
        // Flag bits as these rows use them: 0x04 negates value 1 and 0x02 value 2; 0x20, 0x80,
        // 0xC0 and 0xE0 divide value 1 by 10, 1000, 10^5 and 10^6; 0x08, 0x10 and 0x18 divide
        // value 2 by 10, 100 and 1000.
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("value1");
        QTest::addColumn<int>("value2");
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::newRow("plain") << 0x00 << 12345 << 999 << "12345.0"
                               << "999.000";
        // Non-negative results below 1000 get three decimals, and 1000 or more get one: 1000 gives
        // "1000.0" while 999 gives "999.000".
        QTest::newRow("1000 switches to one decimal") << 0x00 << 1000 << 0 << "1000.0"
                                                      << "0.000";
        QTest::newRow("/10 and negate value 1") << 0x24 << 1234 << 0 << "-123.400"
                                                << "0.000";
        QTest::newRow("/10 just below 1000") << 0x20 << 9999 << 0 << "999.900"
                                             << "0.000";
        // 10000/10 is exactly 1000, so the one-decimal pattern is chosen after scaling, not on the
        // raw value.
        QTest::newRow("/10 reaching 1000") << 0x20 << 10000 << 0 << "1000.0"
                                           << "0.000";
        // Only an unscaled, unnegated 0xEFEF (61423) prints as "*"; the next two rows show that
        // scaling or negating it prints the number.
        QTest::newRow("marker") << 0x00 << 0xEFEF << 0xEFEF << "*"
                                << "*";
        QTest::newRow("marker scaled") << 0x20 << 0xEFEF << 0 << "6142.3"
                                       << "0.000";
        QTest::newRow("marker negated") << 0x06 << 0xEFEF << 0xEFEF << "-61423.000"
                                        << "-61423.000";
        QTest::newRow("negative never one decimal") << 0x04 << 65535 << 0 << "-65535.000"
                                                    << "0.000";
        QTest::newRow("/1000") << 0x80 << 65535 << 0 << "65.535"
                               << "0.000";
        // 12350/10^5 = 0.1235 rounds up to 0.124; the next row's 0.12345 rounds down to 0.123.
        QTest::newRow("/10^5 rounds half up") << 0xC0 << 12350 << 0 << "0.124"
                                              << "0.000";
        QTest::newRow("/10^5 rounds down") << 0xC0 << 12345 << 0 << "0.123"
                                           << "0.000";
        QTest::newRow("/10^6 half away from zero") << 0xE0 << 500 << 0 << "0.001"
                                                   << "0.000";
        QTest::newRow("/10^6 negative half") << 0xE4 << 500 << 0 << "-0.001"
                                             << "0.000";
        // -499/10^6 = -0.000499 rounds to zero and prints "0.000" with no minus sign.
        QTest::newRow("negative rounding to zero has no sign") << 0xE4 << 499 << 0 << "0.000"
                                                               << "0.000";
        QTest::newRow("value 2 /100") << 0x10 << 0 << 12345 << "0.000"
                                      << "123.450";
        QTest::newRow("value 2 /1000") << 0x18 << 0 << 12345 << "0.000"
                                       << "12.345";
        QTest::newRow("value 2 /10 over 1000") << 0x08 << 0 << 10005 << "0.000"
                                               << "1000.5";
        QTest::newRow("value 2 negated") << 0x02 << 0 << 5 << "0.000"
                                         << "-5.000";
        // 0x1A is 0x10|0x08|0x02, so value 2 becomes 61423/1000 negated, "-61.423", with no
        // marker; value 1 stays 1234 and gets one decimal because it is at least 1000.
        QTest::newRow("value 2 flags leave value 1") << 0x1A << 1234 << 61423 << "1234.0"
                                                     << "-61.423";
    }
    void values() {
        QFETCH(int, flags);
        QFETCH(int, value1);
        QFETCH(int, value2);
        Record r;
        r.flags = quint8(flags);
        r.value1 = quint16(value1);
        r.value2 = quint16(value2);
        // Column 5 holds value 1 and column 7 value 2; columns 6 and 8 are their units.
        const auto row = decodeOne(r);
        QTEST(row.value(5), "text1");
        QTEST(row.value(7), "text2");
    }

    void temperature_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<bool>("negate");
        QTest::addColumn<QString>("text");
        // Raw temperature is in tenths, and flag 0x01 negates it. Zero shows "--" whatever the
        // sign, whole degrees drop the decimal (120 gives "12"), and 61423 is "*" only when not
        // negated.
        QTest::newRow("zero") << 0 << false << "--";
        QTest::newRow("zero negated") << 0 << true << "--";
        QTest::newRow("negated") << 235 << true << "-23.5";
        QTest::newRow("whole degrees") << 120 << false << "12";
        QTest::newRow("tenth") << 5 << false << "0.5";
        QTest::newRow("marker") << 61423 << false << "*";
        QTest::newRow("marker negated") << 61423 << true << "-6142.3";
        QTest::newRow("largest") << 65535 << false << "6553.5";
    }
    void temperature() {
        QFETCH(int, raw);
        QFETCH(bool, negate);
        Record r;
        r.temperature = quint16(raw);
        r.flags = negate ? 0x01 : 0x00;
        QTEST(decodeOne(r).value(9), "text");
    }

    // Packed BCD: a nibble above 9 adds no digit, so the text shifts.
    void timeAndNumber_data() {
        // The time lands in column 2 as 20YY-MM-DD hh:mm:ss and the number in column 1. In "nibble
        // above 9" the A is skipped and later digits move left, so 1,8,2,0,4,1,0,3,0,1,5 fill the
        // slots as "2018-20-41 03:01:5"; with no valid digit only the separators and "20" remain.
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("timeText");
        QTest::addColumn<QString>("numberText");
        QTest::newRow("valid") << QByteArray::fromHex("180904103015")
                               << QByteArray::fromHex("00123456") << "2018-09-04 10:30:15"
                               << "00123456";
        QTest::newRow("nibble above 9") << QByteArray::fromHex("182A04103015")
                                        << QByteArray::fromHex("0012345A") << "2018-20-41 03:01:5"
                                        << "0012345";
        QTest::newRow("no digit at all")
            << QByteArray::fromHex("FFFFFFFFFFFF") << QByteArray::fromHex("FFFFFFFF") << "20-- ::"
            << "";
    }
    void timeAndNumber() {
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, number);
        Record r;
        r.time = time;
        r.number = number;
        const auto row = decodeOne(r);
        QTEST(row.value(2), "timeText");
        QTEST(row.value(1), "numberText");
    }

    // Model, name and units come from the type table; the 20-byte record puts the
    // quantity unit first. Codes past the table still give a row.
    void typeColumns_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("cells"); // columns 3, 4, 6, 8
        // For codes in the table, model, name and the two unit cells come from its entry. Codes 48
        // and 255 give a model text built from the code and leave the other three cells empty.
        QTest::newRow("0") << 0 << QStringList{"0", "非智能型传感器", "Hz", "Hz"};
        QTest::newRow("4 units other way round")
            << 4 << QStringList{"QLPC-04", "智能弦式压力盒", "MPa", "με"};
        QTest::newRow("17 named by model") << 17 << QStringList{"QLRX-17", "QLRX-17", "MPa", "με"};
        QTest::newRow("40 KN") << 40 << QStringList{"QLAF-40", "轴力计", "KN", "με"};
        QTest::newRow("47 no quantity unit") << 47 << QStringList{"QLFM-47", "频率测量", "", "Hz"};
        QTest::newRow("48 past the table") << 48 << QStringList{"类型48", "", "", ""};
        QTest::newRow("255") << 255 << QStringList{"类型255", "", "", ""};
    }
    void typeColumns() {
        QFETCH(int, type);
        QFETCH(QStringList, cells);
        Record r;
        r.type = quint8(type);
        // A value1 of 100 with no flags gives "100.000", which shows the value is still decoded
        // when the type is unknown.
        r.value1 = 100;
        const auto row = decodeOne(r);
        QCOMPARE(row.size(), 10);
        QCOMPARE((QStringList{row[3], row[4], row[6], row[8]}), cells);
        QCOMPARE(row[5], QString("100.000"));
    }

    void wholeRow() {
        Record r;
        r.type = 4;
        // 0x20 divides value 1 by ten and 0x08 divides value 2 by ten. So 12345 becomes 1234.5
        // (one decimal, as it is at least 1000), 2500 becomes 250.000, and temperature 235 becomes
        // 23.5.
        r.flags = 0x20 | 0x08;
        r.value1 = 12345;
        r.value2 = 2500;
        r.temperature = 235;
        // The alias keyed by the record's number replaces the number in column 1.
        const auto row = decodeOne(r, {{"00123456", "北侧1号"}});
        QCOMPARE(row, (QStringList{"1", "北侧1号", "2018-09-04 10:30:15", "QLPC-04",
                                   "智能弦式压力盒", "1234.5", "MPa", "250.000", "με", "23.5"}));
        // The row width must equal the column count of the sensor grid layout.
        QCOMPARE(row.size(), Decode::sensorGridLayout().columnCount());
    }

    void aliasReplacesNumberOnlyWhenSet() {
        Record a, b;
        b.number = QByteArray::fromHex("00000007");
        // The same record appears twice, plus one whose alias is empty; an empty alias leaves the
        // number showing, and column 0 numbers records from 1 in answer order.
        const auto result = Decode::decodeSensorRecords(answerOf({a, b, a}),
                                                        {{"00123456", "桩顶"}, {"00000007", ""}});
        QCOMPARE(result.rows.size(), 3);
        QCOMPARE(result.rows[0][1], QString("桩顶"));
        QCOMPARE(result.rows[1][1], QString("00000007"));
        QCOMPARE(result.rows[2][1], QString("桩顶"));
        QCOMPARE(result.rows[2][0], QString("3"));
    }

    // The first byte and at least one trailing byte belong to no record; a partial
    // record at the end gives no row.
    void recordCount_data() {
        // Record k occupies bytes 1+20(k-1) to 20k and needs byte 20k+1 to exist, so an answer of
        // n bytes gives floor((n-2)/20) rows. For example 41 gives 1, 42 gives 2, and 1,024,000
        // gives 51199.
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("one byte") << 1 << 0;
        QTest::newRow("two bytes") << 2 << 0;
        QTest::newRow("one record, no trailing byte") << 21 << 0;
        QTest::newRow("one record") << 22 << 1;
        QTest::newRow("one record and 19 bytes") << 41 << 1;
        QTest::newRow("two records") << 42 << 2;
        QTest::newRow("full buffer") << int(Decode::kDownloadBufferCapacity) << 51199;
    }
    void recordCount() {
        QFETCH(int, size);
        // With filler bytes of 0x11, the row count depends on length alone, and none of the
        // contents is counted as an answer error.
        QByteArray answer(size, char(0x11));
        const auto result = Decode::decodeSensorRecords(answer, {});
        QTEST(int(result.rows.size()), "rows");
        // gridRowCount is one more than the row count because of the header row.
        QCOMPARE(result.gridRowCount(), int(result.rows.size()) + 1);
        QCOMPARE(result.outcome, Link::Outcome::DownloadFinished);
        QCOMPARE(result.answerErrors, 0);
    }

    void recordsStartAfterTheFirstByte() {
        Record a, b;
        b.value1 = 7;
        // The 19 trailing bytes are one short of a record, so they give no third row; the second
        // row's value 7 shows that records are read from byte 1.
        const auto answer = answerOf({a, b}) + QByteArray(19, char(0xFF));
        const auto result = Decode::decodeSensorRecords(answer, {});
        QCOMPARE(result.rows.size(), 2);
        QCOMPARE(result.rows[1][5], QString("7.000"));
        QCOMPARE(result.rows[1][0], QString("2"));
    }

    // The receive buffer holds 1,024,000 bytes; what comes beyond is not decoded.
    void answerBeyondCapacity() {
        // Even with 200 bytes past the buffer capacity, kind 3 stops at 51199 rows, the same as an
        // answer that fills the buffer exactly.
        QByteArray answer(int(Decode::kDownloadBufferCapacity) + 200, char(0x11));
        const auto result = Decode::decodeDownload(3, answer, {});
        QCOMPARE(result.rows.size(), 51199);
        // Kind 0 yields no rows, and kind 5 leaves the outcome at None.
        QCOMPARE(Decode::decodeDownload(0, answer, {}).rows.size(), 0);
        QCOMPARE(Decode::decodeDownload(5, answer, {}).outcome, Link::Outcome::None);
    }

    void agreesWithGeneratedAnswers_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("count");
        for (quint64 seed : {1ull, 2ull, 3ull, 42ull, 20180904ull})
            QTest::addRow("seed %llu", seed) << seed << int(300 + seed % 500);
        QTest::newRow("none") << 7ull << 0;
    }
    void agreesWithGeneratedAnswers() {
        QFETCH(quint64, seed);
        QFETCH(int, count);
        const auto answer = simgen::sensorAnswer(seed, count);
        QVERIFY(!answer.aliases.empty());
        // Kinds 2 and 3 must both turn the generated bytes into the rows simgen built, with the
        // aliases taken from the answer.
        for (int kind : {2, 3}) {
            Decode::DownloadContext context;
            context.sensorAliases = SimGenQt::aliasesOf(answer.aliases);
            const auto result =
                Decode::decodeDownload(kind, SimGenQt::bytesOf(answer.bytes), context);
            const QString diff =
                SimGenQt::firstDifference(result.rows, SimGenQt::rowsOf(answer.rows));
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
        }
    }

    void typeTable() {
        const auto& table = SensorTypeTable::standard();
        QSet<QString> models;
        // Each code from 0 to Count-1 must have an entry whose model code is non-empty, at most 11
        // characters, ASCII only and different from every other entry's.
        for (int code = 0; code < SensorTypeTable::Count; ++code) {
            const SensorType* t = table.find(code);
            QVERIFY(t);
            QVERIFY(!t->ModelCode.isEmpty() && t->ModelCode.size() <= 11);
            for (QChar c : t->ModelCode)
                QVERIFY(c.unicode() < 128);
            models.insert(t->ModelCode);
        }
        QCOMPARE(models.size(), SensorTypeTable::Count);
        QCOMPARE(table.find(0)->ModelCode, QString("0"));
        // Spot checks: entry 46 has Divisor1 0 and entry 4 has Divisor2 1000.
        QCOMPARE(table.find(46)->Divisor1, 0);
        QCOMPARE(table.find(4)->Divisor2, 1000);
        // find returns null outside 0..Count-1, while modelText still builds a text from a
        // negative code.
        QVERIFY(!table.find(-1));
        QVERIFY(!table.find(48));
        QCOMPARE(table.modelText(-3), QString("类型-3"));
    }
};

QTEST_GUILESS_MAIN(DecodeSensorRecordsTest)
#include "decode_sensor_records_test.moc"
