// Inclinometer survey answers: scanning for records, every cell of a point's row,
// records cut short, resynchronisation, and agreement with answers built by simgen.
#include "link/DecodeDownload.h"
#include "link/DecodeGridLayouts.h"
#include "link/DecodeSurvey.h"

#include "support/SimGenQt.h"

#include <QtTest>

using Decode::Rows;

namespace {

// Checks the decoder for inclinometer survey answers. Each record starts with two 0xFF bytes and
// carries a point count, hole number, hole depth, spacing, direction and BCD time, then an X and Y
// reading per point, and it must be followed by an accepted byte. exampleRecord builds one such
// record, decode hands bytes to decodeSurveys with the probe text, L value and current year, and
// column collects one cell from each row. The tests cover the cells, depth direction, the ruler's
// displacement column, scanning, resynchronisation, cut-short answers and agreement with simgen
// through decodeDownload kind 1.
const QString kSliding = QString::fromUtf16(Decode::kSlidingProbe);
// Only this probe text adds the ninth, displacement column; any other text, kSliding included,
// gives eight.
const QString kRuler = QString::fromUtf16(Decode::kEmbeddedRuler);

// Two points of hole 051203, 30 m deep, spacing 0.5 m, counting down, taken
// 2018-09-04 10:30: X/Y 2500/2600 then 2600/2500; followed by 0x00.
QByteArray exampleRecord(char direction = 0x00) {
    // Layout: FFFF, count 02, one byte, BCD hole number, hole depth 0x012C = 300 tenths of a
    // metre, spacing 5 tenths and then the direction. After that come a BCD time YYMMDDhhmm, X/Y
    // pairs low byte first (0x09C4 = 2500, 0x0A28 = 2600) and the follower 0x00, which makes 16 +
    // 2*4 + 1 = 25 bytes.
    QByteArray b = QByteArray::fromHex("FFFF02"
                                       "77"
                                       "051203"
                                       "2C01"
                                       "05");
    b += direction;
    b += QByteArray::fromHex("1809041030"
                             "C409280A"
                             "280AC409"
                             "00");
    return b;
}

Decode::Result decode(const QByteArray& bytes, const QString& probe = kSliding,
                      const QString& lValue = "2", const Decode::AliasMap& holes = {},
                      int year = 2025) {
    // Defaults: the sliding probe, L "2", and year 2025, which supplies the century for the
    // two-digit year.
    return Decode::decodeSurveys(bytes, holes, {probe, lValue, year});
}

QStringList column(const Rows& rows, int c) {
    QStringList out;
    for (const auto& r : rows)
        out << r.value(c);
    return out;
}

} // namespace

class DecodeSurveyTest : public QObject {
    Q_OBJECT
private slots:
    void example() {
        // Readings are (raw - 2500)/10 with two decimals, so 2500 reads 0.00 and 2600 reads 10.00.
        // Depth 300 tenths shows as "30" in column 4, and direction 0 counts down from it by 0.5
        // in column 5; column 1 is empty without a hole alias.
        const auto result = decode(exampleRecord());
        QCOMPARE(result.rows.size(), 2);
        QCOMPARE(result.rows[0], (QStringList{"1", "", "051203", "2018-09-04 10:30", "30", "30.0",
                                              "0.00", "10.00"}));
        QCOMPARE(result.rows[1], (QStringList{"2", "", "051203", "2018-09-04 10:30", "30", "29.5",
                                              "10.00", "0.00"}));
        QCOMPARE(result.outcome, Link::Outcome::DownloadFinished);
        // Two data rows plus the header row.
        QCOMPARE(result.gridRowCount(), 3);
    }

    // The ninth column only for the embedded ruler: L * (X - Y) / 2.
    void displacement_data() {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QString>("lValue");
        QTest::addColumn<QStringList>("cells"); // column 8 of both rows; empty: 8 columns
        QTest::newRow("sliding probe") << kSliding << "2" << QStringList{};
        QTest::newRow("any other probe text") << "探头"
                                              << "2" << QStringList{};
        // Displacement is L * (X - Y) / 2: with L = 2 the first point gives 2 * (0 - 10) / 2 =
        // -10.00 and the second 10.00; with L = 1.5 it gives -7.50 and 7.50.
        QTest::newRow("ruler L=2") << kRuler << "2" << QStringList{"-10.00", "10.00"};
        QTest::newRow("ruler L=1") << kRuler << "1" << QStringList{"-5.00", "5.00"};
        QTest::newRow("ruler L=4") << kRuler << "4" << QStringList{"-20.00", "20.00"};
        QTest::newRow("ruler L typed 1.5") << kRuler << "1.5" << QStringList{"-7.50", "7.50"};
        // An L that does not parse as a number gives "--", and the column is still present.
        QTest::newRow("ruler L empty") << kRuler << "" << QStringList{"--", "--"};
        QTest::newRow("ruler L not a number") << kRuler << "二" << QStringList{"--", "--"};
    }
    void displacement() {
        QFETCH(QString, probe);
        QFETCH(QString, lValue);
        QFETCH(QStringList, cells);
        const auto result = decode(exampleRecord(), probe, lValue);
        // An empty cells list marks the eight-column layouts.
        const int columns = cells.isEmpty() ? 8 : 9;
        QCOMPARE(Decode::surveyGridLayout(probe).columnCount(), columns);
        QCOMPARE(result.rows.size(), 2);
        for (const auto& row : result.rows)
            QCOMPARE(row.size(), columns);
        if (!cells.isEmpty())
            QCOMPARE(column(result.rows, 8), cells);
        // The X column does not depend on the probe or on L.
        QCOMPARE(column(result.rows, 6), (QStringList{"0.00", "10.00"}));
    }

    void displacementRounding() {
        // L = 0.3, X - Y = 0.1 mm: 0.015 rounds half away from zero.
        QByteArray b = QByteArray::fromHex("FFFF01"
                                           "00"
                                           "000001"
                                           "0000"
                                           "00"
                                           "00"
                                           "1809041030");
        b += QByteArray::fromHex("C509C409"
                                 "00"); // X 2501, Y 2500
        QCOMPARE(decode(b, kRuler, "0.3").rows.value(0).value(8), QString("0.02"));
        b = QByteArray::fromHex("FFFF01"
                                "00"
                                "000001"
                                "0000"
                                "00"
                                "00"
                                "1809041030");
        b += QByteArray::fromHex("C409C509"
                                 "00");
        // Swapped, the product is -0.015, which rounds to -0.02 and not toward zero.
        QCOMPARE(decode(b, kRuler, "0.3").rows.value(0).value(8), QString("-0.02"));
    }

    void depthDirection_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("depths");
        // Direction 0 starts at the hole depth and subtracts the spacing per point, 1 starts at 0
        // and adds it, and any other value leaves the depth cell empty.
        QTest::newRow("down from hole depth") << 0 << QStringList{"30.0", "29.5"};
        QTest::newRow("up from zero") << 1 << QStringList{"0.0", "0.5"};
        QTest::newRow("other direction leaves it empty") << 2 << QStringList{"", ""};
        QTest::newRow("0xFF") << 0xFF << QStringList{"", ""};
    }
    void depthDirection() {
        QFETCH(int, direction);
        QTEST(column(decode(exampleRecord(char(direction))).rows, 5), "depths");
    }

    void numberAndTimeTexts_data() {
        QTest::addColumn<QByteArray>("hole");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("holeText");
        QTest::addColumn<QString>("timeText");
        // Packed BCD prints digit for digit. When a byte is not BCD, each byte of the hole number
        // prints as hex without a leading zero (0A 12 05 gives "A125"). A non-BCD field anywhere
        // in the time prints the whole time as hex fields, with no century and no padding.
        QTest::newRow("BCD") << QByteArray::fromHex("051203") << QByteArray::fromHex("1809041030")
                             << 2025 << "051203"
                             << "2018-09-04 10:30";
        // The century comes from the year passed in: 99 with year 1999 gives 1999.
        QTest::newRow("century from the clock")
            << QByteArray::fromHex("000000") << QByteArray::fromHex("9912312359") << 1999
            << "000000"
            << "1999-12-31 23:59";
        QTest::newRow("hole number not BCD")
            << QByteArray::fromHex("0A1205") << QByteArray::fromHex("1809041030") << 2025 << "A125"
            << "2018-09-04 10:30";
        QTest::newRow("hole number all hex")
            << QByteArray::fromHex("FF00AB") << QByteArray::fromHex("1809041030") << 2025 << "FF0AB"
            << "2018-09-04 10:30";
        QTest::newRow("hour not BCD") << QByteArray::fromHex("051203")
                                      << QByteArray::fromHex("1809041A30") << 2025 << "051203"
                                      << "18-9-4 1A:30";
        QTest::newRow("only the year not BCD")
            << QByteArray::fromHex("051203") << QByteArray::fromHex("1A09041030") << 2025
            << "051203"
            << "1A-9-4 10:30";
    }
    void numberAndTimeTexts() {
        QFETCH(QByteArray, hole);
        QFETCH(QByteArray, time);
        QFETCH(int, year);
        // One point and follower 0x11, a follower the scanning rows also accept.
        QByteArray b = QByteArray::fromHex("FFFF01"
                                           "00") +
                       hole +
                       QByteArray::fromHex("2C0105"
                                           "00");
        b += time + QByteArray::fromHex("C409C409"
                                        "11");
        const auto result = decode(b, kSliding, "2", {}, year);
        QCOMPARE(result.rows.size(), 1);
        QTEST(result.rows[0][2], "holeText");
        QTEST(result.rows[0][3], "timeText");
    }

    void readings_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        // 2499 gives -0.10, 0 gives (0 - 2500)/10 = -250.00, and 65535 gives (65535 - 2500)/10 =
        // 6303.50.
        QTest::newRow("zero") << 2500 << "0.00";
        QTest::newRow("tenth below") << 2499 << "-0.10";
        QTest::newRow("smallest") << 0 << "-250.00";
        QTest::newRow("largest") << 65535 << "6303.50";
    }
    void readings() {
        QFETCH(int, raw);
        QByteArray b = QByteArray::fromHex("FFFF01"
                                           "00"
                                           "000001"
                                           "E803"
                                           "0A"
                                           "00"
                                           "1809041030");
        b += char(raw & 0xFF);
        b += char(raw >> 8);
        b += QByteArray::fromHex("C409"
                                 "00");
        const auto row = decode(b).rows.value(0);
        QTEST(row.value(6), "text");
        QCOMPARE(row.value(7), QString("0.00"));
        // Hole depth 0x03E8 = 1000 tenths shows as "100", and Y, fixed at 2500, reads 0.00.
        QCOMPARE(row.value(4), QString("100")); // 1000 tenths
    }

    void holeAlias() {
        // The alias fills column 1 on each row of the matching hole while column 2 keeps the raw
        // number; an alias for another hole leaves column 1 empty.
        const auto named = decode(exampleRecord(), kSliding, "2", {{"051203", "K1+200左"}});
        QCOMPARE(column(named.rows, 1), (QStringList{"K1+200左", "K1+200左"}));
        QCOMPARE(column(named.rows, 2), (QStringList{"051203", "051203"}));
        const auto other = decode(exampleRecord(), kSliding, "2", {{"051204", "别的孔"}});
        QCOMPARE(column(other.rows, 1), (QStringList{"", ""}));
    }

    // Where records start: command echo skipped, back-to-back records, filler
    // between them, and byte runs that only look like a record.
    void scanning_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        const QByteArray rec = exampleRecord();
        QByteArray backToBack = rec;
        backToBack.chop(1); // the second record's FF is the first one's follower
        // The echoed command bytes contain no 0xFF, so the scan passes over them.
        QTest::newRow("echo before") << QByteArray::fromHex("1D1D1E") + rec << 2;
        QTest::newRow("back to back") << backToBack + rec << 4;
        // After a 0x11 follower, filler bytes without 0xFF are skipped until the next record
        // begins.
        QTest::newRow("follower 0x11 and filler")
            << rec.left(rec.size() - 1) + "\x11\x0d\x1e\x20" + rec << 4;
        // Follower 0x22 rejects the record, and the bytes 0x22, 0x01, 0x02 hold no 0xFF, so the
        // scan resumes at the next record.
        QTest::newRow("bad follower gives no row") << rec.left(rec.size() - 1) + "\x22" << 0;
        QTest::newRow("bad follower then a record")
            << rec.left(rec.size() - 1) + "\x22\x01\x02" + rec << 2;
        // A count of 0 or of 120 gives no rows, even though enough zero bytes follow for the
        // points.
        QTest::newRow("zero points") << QByteArray::fromHex("FFFF00") + QByteArray(20, '\0') << 0;
        QTest::newRow("120 points") << QByteArray::fromHex("FFFF78") + QByteArray(600, '\0') << 0;
        QTest::newRow("lone FF") << QByteArray::fromHex("00FF") << 0;
        QTest::newRow("nothing") << QByteArray() << 0;
    }
    void scanning() {
        QFETCH(QByteArray, bytes);
        const auto result = decode(bytes);
        QTEST(int(result.rows.size()), "rows");
        // The index column counts rows across records from 1, not from each record's start.
        for (qsizetype i = 0; i < result.rows.size(); ++i)
            QCOMPARE(result.rows[i][0], QString::number(i + 1));
    }

    // A rejected record resumes at the next 0xFF, even one inside it.
    void resynchronisesInsideRejectedRecord() {
        // Claims 5 points but the byte after them is 0x33; a real record starts
        // at its fourth byte.
        QByteArray b = QByteArray::fromHex("FFFF05");
        // The false record's follower would sit at offset 16 + 5*4 = 36, inside the 0x33 filler,
        // so it is rejected and the real record at offset 3 is found.
        b += exampleRecord();
        b += QByteArray(40, '\x33');
        const auto result = decode(b);
        QCOMPARE(result.rows.size(), 2);
        // The second point's Y of 2500 reads 0.00, which shows the real record was decoded from
        // its own start.
        QCOMPARE(result.rows[1][7], QString("0.00"));
    }

    // Bytes past the answer read as 0: the last record still gives all its points.
    void answerCutShort_data() {
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("x");
        QTest::addColumn<QString>("time");
        const QByteArray rec = exampleRecord();
        // Keeping 24 bytes drops only the follower. Keeping 20 keeps the header and first point,
        // so the second X reads 0, giving -250.00. Keeping 17 leaves one byte of X, 0xC4 = 196,
        // giving (196 - 2500)/10 = -230.40. Keeping 3 leaves only the count, so the time reads as
        // zeros.
        QTest::newRow("follower missing")
            << int(rec.size() - 1) << QStringList{"0.00", "10.00"} << "2018-09-04 10:30";
        QTest::newRow("second point missing")
            << 20 << QStringList{"0.00", "-250.00"} << "2018-09-04 10:30";
        QTest::newRow("half a reading")
            << 17 << QStringList{"-230.40", "-250.00"} << "2018-09-04 10:30";
        QTest::newRow("only the count")
            << 3 << QStringList{"-250.00", "-250.00"} << "2000-00-00 00:00";
    }
    void answerCutShort() {
        QFETCH(int, keep);
        const auto result = decode(exampleRecord().left(keep));
        QCOMPARE(result.rows.size(), 2);
        QTEST(column(result.rows, 6), "x");
        QTEST(result.rows[0][3], "time");
    }

    void agreesWithGeneratedAnswers_data() {
        QTest::addColumn<quint64>("seed");
        QTest::addColumn<int>("probe");
        QTest::addColumn<int>("lValue");
        QTest::addColumn<int>("year");
        int i = 0;
        for (quint64 seed : {1ull, 2ull, 77ull, 4096ull, 31337ull, 20250101ull}) {
            // The seeds alternate between the sliding probe and the ruler, L cycles through 1, 2
            // and 4, and the third seed uses year 1999.
            const int probe = i % 2;
            const int l = (i % 3 == 0) ? 1 : (i % 3 == 1 ? 2 : 4);
            QTest::addRow("seed %llu", seed) << seed << probe << l << (i == 2 ? 1999 : 2025);
            ++i;
        }
    }
    void agreesWithGeneratedAnswers() {
        QFETCH(quint64, seed);
        QFETCH(int, probe);
        QFETCH(int, lValue);
        QFETCH(int, year);
        const auto p = probe ? simgen::Probe::EmbeddedRuler : simgen::Probe::Sliding;
        const auto a = simgen::surveyAnswer(seed, 25, p, lValue, year);
        // The same seed, probe, L and year go to simgen and into the context, so both sides build
        // rows under the same conditions.
        Decode::DownloadContext context;
        context.holeAliases = SimGenQt::aliasesOf(a.aliases);
        context.probe = QString::fromUtf8(simgen::probeText(p));
        context.lValue = QString::number(lValue);
        context.currentYear = year;
        const auto result = Decode::decodeDownload(1, SimGenQt::bytesOf(a.bytes), context);
        const QString diff = SimGenQt::firstDifference(result.rows, SimGenQt::rowsOf(a.rows));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The kind 1 layout width follows the probe: 9 columns for the ruler, 8 otherwise.
        QCOMPARE(Decode::gridLayoutFor(1, context.probe).columnCount(), probe ? 9 : 8);
    }
};

QTEST_GUILESS_MAIN(DecodeSurveyTest)
#include "decode_survey_test.moc"
