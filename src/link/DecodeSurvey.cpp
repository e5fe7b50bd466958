/*
 * Scans a survey answer for records that start with two 0xFF bytes and a point count of 1..119,
 * and that have a follower byte of 0xFF, 0x00 or 0x11 at 16 + 4 * n bytes on. Each record's header
 * (hole number, depth, spacing, direction, time) is shared by all its point rows. Each point's X/Y
 * words give readings and, for the embedded ruler, a displacement. Bytes reads the answer as if
 * zero-padded, and TextCache formats each repeated number once per answer.
 */
#include "DecodeSurvey.h"

#include "Bcd.h"
#include "DecodeGridLayouts.h"
#include "common/NumberText.h"
#include "common/Text.h"

#include <memory>
#include <optional>
#include <vector>

namespace Decode {

namespace {

constexpr unsigned char kMark = 0xFF;
constexpr int kMaxPoints = 119;

// The answer with positions past its end reading as 0, as in the zero-filled
// receive buffer, but without reading past the bytes actually there.
class Bytes {
public:
    explicit Bytes(QByteArrayView a)
        : data_(reinterpret_cast<const unsigned char*>(a.data())), size_(a.size()) {}
    qsizetype size() const { return size_; }
    unsigned operator[](qsizetype i) const { return i >= 0 && i < size_ ? data_[i] : 0u; }
    // Little-endian 16-bit word: bytes 0x10 and 0x27 give 10000.
    unsigned word(qsizetype i) const { return (*this)[i] + 256u * (*this)[i + 1]; }

private:
    const unsigned char* data_;
    qsizetype size_;
};

// Cell texts repeat a great deal within one answer (readings, depths): each value
// is formatted once and its text shared by every row that shows it. Pages are
// allocated as values turn up, so a small answer costs little.
class TextCache {
public:
    // Holds one slot per value in lowest..highest, and get does no bounds check, so callers must
    // stay within that range. Example: with lowest -30090, value 0 is index 30090, which is page
    // 117, slot 138.
    TextCache(int lowest, int highest)
        : lowest_(lowest), pages_(size_t(highest - lowest) / kPage + 1) {}

    template <class Make> const QString& get(int value, Make make) {
        const auto i = size_t(value - lowest_);
        auto& page = pages_[i / kPage];
        if (!page)
            page = std::make_unique<QString[]>(kPage);
        QString& text = page[i % kPage];
        // A null QString marks a slot not yet made; the text made there is kept and returned by
        // later calls.
        if (text.isNull())
            text = make(value);
        return text;
    }

private:
    static constexpr size_t kPage = 256;
    int lowest_;
    std::vector<std::unique_ptr<QString[]>> pages_;
};

bool validPointCount(unsigned n) {
    return n >= 1 && n <= kMaxPoints;
}

bool validFollower(unsigned b) {
    return b == 0xFF || b == 0x00 || b == 0x11;
}

QString holeNumberText(const Bytes& b, qsizetype at) {
    char out[6];
    int n = 0;
    // Decimal digits are written only when all three bytes are packed BCD; otherwise every byte
    // goes through Bcd::hex, so one number never mixes the two forms.
    const bool bcd = Bcd::isPacked(b[at]) && Bcd::isPacked(b[at + 1]) && Bcd::isPacked(b[at + 2]);
    for (int k = 0; k < 3; ++k) {
        const auto v = std::uint8_t(b[at + k]);
        if (bcd) {
            out[n++] = char('0' + (v >> 4));
            out[n++] = char('0' + (v & 0x0F));
        } else {
            n += Bcd::hex(v, out + n);
        }
    }
    return QString::fromLatin1(out, n);
}

// When all five bytes are packed BCD, bytes 0x24 0x01 0x02 0x15 0x30 with century "20" give
// "2024-01-02 15:30".
QString surveyTimeText(const Bytes& b, qsizetype at, const QString& century) {
    std::uint8_t v[5];
    bool bcd = true;
    for (int k = 0; k < 5; ++k) {
        v[k] = std::uint8_t(b[at + k]);
        bcd = bcd && Bcd::isPacked(v[k]);
    }
    static const char separators[] = "-- :";
    char out[24];
    int n = 0;
    for (int k = 0; k < 5; ++k) {
        if (k > 0)
            out[n++] = separators[k - 1];
        if (bcd) {
            out[n++] = char('0' + (v[k] >> 4));
            out[n++] = char('0' + (v[k] & 0x0F));
        } else {
            n += Bcd::hex(v[k], out + n);
        }
    }
    const QString text = QString::fromLatin1(out, n);
    return bcd ? century + text : text;
}

QString tenthsText(unsigned tenths) {
    return NumberText::scaledShortest(tenths, 1);
}

// Millimetres of a raw reading, two decimals: (raw - 2500) / 10.
QString readingText(int raw) {
    // Raw 2600 gives (2600 - 2500) / 10 = "10.00"; raw 0 gives "-250.00".
    return NumberText::scaledFixed(std::int64_t(raw) - 2500, 1, 2);
}

} // namespace

Result decodeSurveys(QByteArrayView answer, const AliasMap& holeAliases,
                     const SurveyOptions& options) {
    Result result;
    result.outcome = Link::Outcome::DownloadFinished;
    const Bytes b(answer);
    const bool ruler = isEmbeddedRuler(options.probe);
    const std::optional<double> L =
        ruler ? NumberText::parseNumber(options.lValue) : std::optional<double>();
    // Takes the first two digits of the year, so 2024 gives "20"; a year of 0 gives "0".
    const QString century = QString::number(options.currentYear).left(2);
    const QString noValue = QStringLiteral("--");

    // Depths in tenths: hole depth 0..65535 less at most 255 * 118 for the points.
    TextCache depths(-255 * (kMaxPoints - 1), 65535);
    TextCache readings(0, 65535);
    // Keyed by rawX - rawY, which stays within -65535..65535 for two 16-bit words.
    TextCache displacements(-65535, 65535);
    auto depthText = [](int tenths) { return NumberText::scaledFixed(tenths, 1, 1); };
    // Only called when L parsed, so *L is set. Example: L 2 and a raw difference of 100 (10 mm)
    // give 2 * 1000 * 10 * 4 / 500 / 16 = "10.00".
    auto displacementText = [&L](int rawDifference) {
        // L * 1000 * (X - Y) * 4 / 500 / 16 with X - Y in millimetres.
        const double difference = rawDifference / 10.0;
        return NumberText::fixed(*L * 1000 * difference * 4 / 500 / 16, 2);
    };

    int rowNumber = 1;
    qsizetype i = 0;
    while (i <= b.size() - 1) {
        const unsigned here = b[i];
        if (here == 0x1D || here == 0x1E) {
            ++i;
            continue;
        }
        const unsigned n = b[i + 2];
        if (!(here == kMark && b[i + 1] == kMark && validPointCount(n))) {
            ++i;
            continue;
        }
        // Record length is 16 header bytes plus 4 per point; with n 3 the follower is checked at i
        // + 28.
        const qsizetype end = i + 16 + 4 * qsizetype(n);
        if (!validFollower(b[end])) {
            // Not a record: resynchronise at the next 0xFF.
            i += 2;
            while (i < b.size() && b[i] != kMark)
                ++i;
            continue;
        }

        const QString holeNumber = holeNumberText(b, i + 4);
        const QString holeName = aliasOf(holeAliases, holeNumber);
        const unsigned holeDepth = b.word(i + 7); // tenths of a metre
        const unsigned spacing = b[i + 9];
        const unsigned direction = b[i + 10];
        const QString holeDepthText = tenthsText(holeDepth);
        const QString time = surveyTimeText(b, i + 11, century);

        for (unsigned k = 0; k < n; ++k) {
            const qsizetype at = i + 16 + 4 * qsizetype(k);
            const int rawX = int(b.word(at));
            const int rawY = int(b.word(at + 2));
            // Point k lies spacing * k tenths from one end: direction 0 counts down from the hole
            // depth, direction 1 up from 0, and any other direction leaves the depth cell empty.
            // Example: depth 500, spacing 5 and k 2 give 490 tenths, "49.0".
            const int step = int(spacing * k);
            Row row(ruler ? SurveyColumn::Displacement + 1 : SurveyColumn::Displacement,
                    Text::emptyText());
            row[SurveyColumn::Index] = QString::number(rowNumber);
            row[SurveyColumn::HoleName] = Text::nonNull(holeName);
            row[SurveyColumn::Number] = holeNumber;
            row[SurveyColumn::Time] = time;
            row[SurveyColumn::HoleDepth] = holeDepthText;
            if (direction == 0)
                row[SurveyColumn::Depth] = depths.get(int(holeDepth) - step, depthText);
            else if (direction == 1)
                row[SurveyColumn::Depth] = depths.get(step, depthText);
            row[SurveyColumn::X] = readings.get(rawX, readingText);
            row[SurveyColumn::Y] = readings.get(rawY, readingText);
            if (ruler)
                row[SurveyColumn::Displacement] =
                    L ? displacements.get(rawX - rawY, displacementText) : noValue;
            result.rows.append(std::move(row));
            ++rowNumber;
        }
        // The walk continues at the follower byte itself, which may be the 0xFF that starts the
        // next record.
        i = end;
    }
    return result;
}

} // namespace Decode
