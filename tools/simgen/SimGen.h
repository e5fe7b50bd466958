#pragma once
// simgen: the instruments' side of a download. From a seed it builds answers byte
// for byte as the comprehensive tester, the comprehensive inclinometer and the
// recording box send them, together with the download-grid rows each must decode
// to (every cell text, index column first, UTF-8). The rows are worked out here
// from the readings themselves, not by decoding the bytes, so a decoder can be
// checked against them.
//
// Plain C++20, header only; the `simgen` library target only carries the include
// path. Results depend on the seed alone, on every platform.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace simgen {

using Bytes = std::vector<std::uint8_t>;
using Row = std::vector<std::string>;
using Aliases = std::map<std::string, std::string>; // number -> alias

struct Answer {
    Bytes bytes;           // what the instrument sends, in order
    std::vector<Row> rows; // the grid rows it decodes to
    Aliases aliases;       // sensor or hole aliases the rows assume
    int answerErrors = 0;  // readings the decoder must count as rejected
};

// ---------------------------------------------------------------- random numbers

// splitmix64: small, fast and the same everywhere.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0..n-1 (n >= 1).
    std::uint32_t below(std::uint32_t n) { return std::uint32_t(next() % n); }
    // lo..hi inclusive.
    int between(int lo, int hi) { return lo + int(below(std::uint32_t(hi - lo + 1))); }
    bool chance(int percent) { return below(100) < std::uint32_t(percent); }

private:
    std::uint64_t state_;
};

// ---------------------------------------------------------------- sensor types

struct SensorTypeInfo {
    const char* model;
    const char* readingUnit;
    const char* quantityUnit;
    const char* typeName; // nullptr: named by its model
    int divisor1;
    int divisor2;
};

// The 48 types the instruments know. The simulator keeps its own copy rather than the
// decoder's table: it stands for the instrument, so a wrong entry in the program's table
// fails the serial tests instead of being echoed back by them.
inline const std::array<SensorTypeInfo, 48>& sensorTypes() {
    static const std::array<SensorTypeInfo, 48> types = {{
        {"0", "Hz", "Hz", "非智能型传感器", 10, 10},
        {"QLES-01", "με", "με", "埋入式应变计", 10, 10},
        {"QLES-02", "με", "με", "埋入式应变计", 10, 10},
        {"QLLC-03", "με", "kN", "穿心力传感器", 10, 10},
        {"QLPC-04", "με", "MPa", "智能弦式压力盒", 10, 1000},
        {"QLLC-05", "με", "kN", "穿心力传感器", 10, 1},
        {"QLSS-06", "με", "με", "表面应变计", 10, 10},
        {"QLSS-07", "με", "με", "表面应变计", 10, 10},
        {"QLSS-08", "με", "με", "表面应变计", 10, 10},
        {"QLSS-09", "με", "με", "表面应变计", 10, 10},
        {"QLSW-10", "με", "με", "点焊弦式应变片", 1, 1},
        {"QLSW-11", "με", "με", "点焊弦式应变片", 1, 1},
        {"QLRM-12", "με", "MPa", "智能弦式钢筋计", 10, 10},
        {"QLRS-13", "με", "MPa", "钢筋应力计", 10, 10},
        {"QLRS-14", "με", "MPa", "钢筋应力计", 10, 10},
        {"QLRS-15", "με", "MPa", "钢筋应力计", 10, 10},
        {"QLRM-16", "με", "MPa", "智能弦式钢筋计", 10, 10},
        {"QLRX-17", "με", "MPa", nullptr, 10, 10},
        {"QLLC-18", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-19", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-20", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-21", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-22", "με", "kN", "穿心力传感器", 10, 1},
        {"QLEP-23", "με", "MPa", "土压力盒", 10, 1000},
        {"QLEP-24", "με", "MPa", "土压力盒", 10, 1000},
        {"QLEP-25", "με", "MPa", "土压力盒", 10, 1000},
        {"QLLC-26", "με", "kN", "穿心力传感器", 10, 10},
        {"QLEP-27", "με", "MPa", "土压力盒", 10, 1000},
        {"QLLC-28", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-29", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-30", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-31", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-32", "με", "kN", "穿心力传感器", 10, 1},
        {"QLLC-33", "με", "kN", "穿心力传感器", 10, 1},
        {"QLEP-34", "με", "MPa", "土压力盒", 10, 1000},
        {"QLEP-35", "με", "MPa", "土压力盒", 10, 1000},
        {"QLEP-36", "με", "MPa", "土压力盒", 10, 1000},
        {"QLPZ-37", "με", "MPa", "渗压计", 10, 1000},
        {"QLPW-38", "με", "MPa", "孔隙水压计", 10, 1000},
        {"QLPZ-39", "με", "MPa", "渗压计", 10, 1000},
        {"QLAF-40", "με", "KN", "轴力计", 10, 1000},
        {"QLDM-41", "mm", "mm", "位移计", 100, 100},
        {"QLDM-42", "mm", "mm", "位移计", 100, 100},
        {"QLLC-43", "με", "kN", "穿心力传感器", 10, 100},
        {"QLLC-44", "με", "kN", "穿心力传感器", 10, 100},
        {"QLPW-45", "mm", "mm", "孔隙水压计", 100, 100},
        {"QLLS-46", "", "", "分层沉降计", 0, 0},
        {"QLFM-47", "Hz", "", "频率测量", 10, 10},
    }};
    return types;
}

namespace detail {

inline std::string format(const char* pattern, int a, int b = 0, int c = 0, int d = 0, int e = 0,
                          int f = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b, c, d, e, f);
    return buf;
}

inline std::uint8_t bcd(int twoDigits) {
    return std::uint8_t(((twoDigits / 10) % 10) << 4 | (twoDigits % 10));
}

// An integer `units` counted in 10^-scale, written with exactly `decimals`
// decimals, rounding half away from zero.
inline std::string decimalText(long long units, int scale, int decimals) {
    const bool negative = units < 0;
    const std::string magnitude = std::to_string(negative ? -units : units);
    // Edited as a vector and made a string once: GCC 12 warns -Wrestrict, wrongly, on
    // these edits of a std::string in a fortified optimised build.
    std::vector<char> digits(magnitude.begin(), magnitude.end());
    if (decimals >= scale) {
        digits.insert(digits.end(), size_t(decimals - scale), '0');
    } else {
        const size_t drop = size_t(scale - decimals);
        if (digits.size() < drop + 1)
            digits.insert(digits.begin(), drop + 1 - digits.size(), '0');
        const bool up = digits[digits.size() - drop] >= '5';
        digits.resize(digits.size() - drop);
        if (up) {
            size_t i = digits.size();
            while (i > 0 && digits[i - 1] == '9')
                digits[--i] = '0';
            if (i == 0)
                digits.insert(digits.begin(), '1');
            else
                ++digits[i - 1];
        }
    }
    if (digits.size() < size_t(decimals) + 1)
        digits.insert(digits.begin(), size_t(decimals) + 1 - digits.size(), '0');
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (decimals > 0)
        digits.insert(digits.end() - decimals, '.');
    if (negative && !zero)
        digits.insert(digits.begin(), '-');
    return std::string(digits.data(), digits.size());
}

// units / 10^scale without trailing zeros, without a point when whole.
inline std::string shortestText(long long units, int scale) {
    std::string s = decimalText(units, scale, scale);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

inline std::string lookup(const Aliases& aliases, const std::string& key) {
    auto it = aliases.find(key);
    return it == aliases.end() || it->second.empty() ? key : it->second;
}

inline std::string modelOf(int type) {
    if (type >= 0 && type < 48)
        return sensorTypes()[size_t(type)].model;
    std::string name = "类型";
    return name.append(std::to_string(type));
}

inline std::string typeNameOf(int type) {
    if (type < 0 || type >= 48)
        return "";
    const SensorTypeInfo& t = sensorTypes()[size_t(type)];
    return t.typeName ? t.typeName : t.model;
}

inline std::string readingUnitOf(int type) {
    return type >= 0 && type < 48 ? sensorTypes()[size_t(type)].readingUnit : "";
}

inline std::string quantityUnitOf(int type) {
    return type >= 0 && type < 48 ? sensorTypes()[size_t(type)].quantityUnit : "";
}

// A pool of sensor numbers, about a third of them with an alias.
template <class MakeNumber>
std::vector<std::string> numberPool(Rng& rng, int size, Aliases& aliases, const char* aliasStem,
                                    MakeNumber make) {
    std::vector<std::string> pool;
    while (int(pool.size()) < size) {
        std::string n = make(rng);
        bool seen = false;
        for (const auto& p : pool)
            seen = seen || p == n;
        if (seen)
            continue;
        if (rng.chance(35))
            aliases[n] = aliasStem + std::to_string(pool.size() + 1);
        pool.push_back(n);
    }
    return pool;
}

} // namespace detail

// ---------------------------------------------------------------- 20-byte records
// The comprehensive tester (download kind 3) and the inclinometer's ordinary
// sensor readings (kind 2).

struct SensorRecord {
    int year = 18, month = 9, day = 4, hour = 10, minute = 30, second = 15; // two-digit year
    std::uint32_t sensorNumber = 0;                                         // eight decimal digits
    std::uint8_t type = 0;
    std::uint8_t flags =
        0; // 0x80/0x40/0x20 scale value 1, 0x10/0x08 value 2, 0x04/0x02/0x01 negate
    std::uint16_t value1 = 0;
    std::uint16_t value2 = 0;
    std::uint16_t temperature = 0; // tenths of a degree, magnitude
};

inline Bytes encodeSensorRecord(const SensorRecord& r) {
    using detail::bcd;
    const std::uint32_t n = r.sensorNumber;
    return {bcd(r.year),
            bcd(r.month),
            bcd(r.day),
            bcd(r.hour),
            bcd(r.minute),
            bcd(r.second),
            0x00,
            bcd(int(n / 1000000 % 100)),
            bcd(int(n / 10000 % 100)),
            bcd(int(n / 100 % 100)),
            bcd(int(n % 100)),
            0x00,
            r.type,
            r.flags,
            std::uint8_t(r.value1 & 0xFF),
            std::uint8_t(r.value1 >> 8),
            std::uint8_t(r.value2 & 0xFF),
            std::uint8_t(r.value2 >> 8),
            std::uint8_t(r.temperature & 0xFF),
            std::uint8_t(r.temperature >> 8)};
}

// One byte before the records and one after them, as the instruments send.
inline Bytes encodeSensorAnswer(const std::vector<SensorRecord>& records, std::uint8_t lead = 0x0D,
                                std::uint8_t trail = 0x0D) {
    Bytes out;
    out.reserve(records.size() * 20 + 2);
    out.push_back(lead);
    for (const auto& r : records) {
        const Bytes b = encodeSensorRecord(r);
        out.insert(out.end(), b.begin(), b.end());
    }
    out.push_back(trail);
    return out;
}

// The cell text of a value: raw / 10^scale, negated when asked.
inline std::string sensorValueText(unsigned raw, int scale, bool negate) {
    if (raw == 61423 && scale == 0 && !negate)
        return "*";
    long long limit = 1000;
    for (int i = 0; i < scale; ++i)
        limit *= 10;
    const int decimals = !negate && raw >= limit ? 1 : 3;
    return detail::decimalText(negate ? -(long long)raw : (long long)raw, scale, decimals);
}

inline Row sensorRecordRow(const SensorRecord& r, int rowNumber, const Aliases& aliases) {
    const int scale1 =
        (r.flags & 0x80 ? 3 : 0) + (r.flags & 0x40 ? 2 : 0) + (r.flags & 0x20 ? 1 : 0);
    const int scale2 = (r.flags & 0x10 ? 2 : 0) + (r.flags & 0x08 ? 1 : 0);
    std::string temperature;
    const bool negT = r.flags & 0x01;
    if (r.temperature == 61423 && !negT)
        temperature = "*";
    else if (r.temperature == 0)
        temperature = "--";
    else
        temperature = detail::shortestText(negT ? -(long long)r.temperature : r.temperature, 1);
    const std::string number = detail::format("%08d", int(r.sensorNumber));
    return {std::to_string(rowNumber),
            detail::lookup(aliases, number),
            detail::format("20%02d-%02d-%02d %02d:%02d:%02d", r.year, r.month, r.day, r.hour,
                           r.minute, r.second),
            detail::modelOf(r.type),
            detail::typeNameOf(r.type),
            sensorValueText(r.value1, scale1, r.flags & 0x04),
            detail::quantityUnitOf(r.type),
            sensorValueText(r.value2, scale2, r.flags & 0x02),
            detail::readingUnitOf(r.type),
            temperature};
}

// Readings of a few sensors over time, with the awkward values mixed in: the
// marker 61423, zero and negative temperatures, every scaling flag, type codes
// past the table.
inline std::vector<SensorRecord> randomSensorRecords(Rng& rng, int count,
                                                     const std::vector<std::string>& pool) {
    std::vector<SensorRecord> out;
    out.reserve(size_t(count));
    static const std::uint16_t special[] = {0, 1, 5, 999, 1000, 9999, 10000, 61423, 65535, 12345};
    auto value = [&]() -> std::uint16_t {
        return rng.chance(20) ? special[rng.below(10)] : std::uint16_t(rng.below(65536));
    };
    for (int i = 0; i < count; ++i) {
        SensorRecord r;
        r.year = rng.between(0, 99);
        r.month = rng.between(1, 12);
        r.day = rng.between(1, 28);
        r.hour = rng.between(0, 23);
        r.minute = rng.between(0, 59);
        r.second = rng.between(0, 59);
        r.sensorNumber = std::uint32_t(std::stoul(pool[rng.below(std::uint32_t(pool.size()))]));
        r.type = std::uint8_t(rng.chance(5) ? rng.between(48, 255) : rng.between(0, 47));
        r.flags = std::uint8_t(rng.chance(30) ? 0 : rng.below(256));
        r.value1 = value();
        r.value2 = value();
        r.temperature = rng.chance(10) ? special[rng.below(10)] : std::uint16_t(rng.below(1200));
        out.push_back(r);
    }
    return out;
}

// A tester answer (or inclinometer sensor-reading answer) of `count` records.
inline Answer sensorAnswer(std::uint64_t seed, int count) {
    Rng rng(seed);
    Answer a;
    const auto pool = detail::numberPool(rng, 12, a.aliases, "传感器", [](Rng& r) {
        return detail::format("%08d", int(r.below(100000000)));
    });
    const auto records = randomSensorRecords(rng, count, pool);
    a.bytes =
        encodeSensorAnswer(records, std::uint8_t(rng.below(256)), std::uint8_t(rng.below(256)));
    a.rows.reserve(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        a.rows.push_back(sensorRecordRow(records[i], int(i + 1), a.aliases));
    return a;
}

// A day on a site, for pictures: eight sensors of common kinds read every two hours
// on 16 May 2024, with readings, temperatures and units as a site would record them
// (count caps the readings, in time order).
inline Answer siteSensorAnswer(int count) {
    struct Sensor {
        const char* number;
        const char* alias; // "" when none
        std::uint8_t type;
        double quantity; // value 1, in the type's quantity unit
        int scale1;      // decimals of value 1 as sent (flags 0x20/0x40/0x80 add up)
        double strain;   // value 2, in the reading unit
        double drift;    // change of value 1 over the day
    };
    static const Sensor sensors[] = {
        {"00031201", "北坡锚索1", 5, 356.2, 1, 1523.4, 2.8},
        {"00031202", "北坡锚索2", 5, 342.7, 1, 1466.1, 1.9},
        {"00031205", "", 23, 0.182, 3, 812.5, 0.004},
        {"00031206", "基坑东侧土压", 23, 0.207, 3, 875.0, 0.003},
        {"00031210", "", 37, 0.064, 3, 1032.6, -0.002},
        {"00031211", "坝基渗压1", 37, 0.071, 3, 1057.9, -0.001},
        {"00031215", "支撑钢筋3", 13, 86.45, 2, 2411.8, 0.9},
        {"00031220", "", 1, 125.3, 1, 125.3, 3.1},
    };
    Answer a;
    for (const Sensor& s : sensors)
        if (*s.alias)
            a.aliases[s.number] = s.alias;
    std::vector<SensorRecord> records;
    for (int hour = 0; hour < 24 && int(records.size()) < count; hour += 2)
        for (const Sensor& s : sensors) {
            if (int(records.size()) >= count)
                break;
            const double t = hour / 24.0;
            SensorRecord r;
            r.year = 24;
            r.month = 5;
            r.day = 16;
            r.hour = hour;
            r.minute = 0;
            r.second = 0;
            r.sensorNumber = std::uint32_t(std::stoul(s.number));
            r.type = s.type;
            double pow1 = 1;
            for (int i = 0; i < s.scale1; ++i)
                pow1 *= 10;
            const double quantity = s.quantity + s.drift * t;
            r.flags = std::uint8_t((s.scale1 >= 3 ? 0x80 : 0) | (s.scale1 == 2 ? 0x40 : 0) |
                                   (s.scale1 == 1 ? 0x20 : 0) | 0x08);
            r.value1 = std::uint16_t(quantity * pow1 + 0.5);
            r.value2 = std::uint16_t((s.strain + 40 * s.drift / s.quantity * t) * 10 + 0.5);
            // Warmer in the afternoon: 17.5 °C at night to 23.5 °C at two.
            const int temperature = 175 + int(60 * (hour >= 14 ? (24 - hour) / 10.0 : hour / 14.0));
            r.temperature = std::uint16_t(temperature);
            records.push_back(r);
        }
    a.bytes = encodeSensorAnswer(records);
    for (size_t i = 0; i < records.size(); ++i)
        a.rows.push_back(sensorRecordRow(records[i], int(i + 1), a.aliases));
    return a;
}

// ---------------------------------------------------------------- text answers
// The recording box: "$", fields each closed by a check byte, "!".

// 128 + (sum of the characters modulo 128), "T" not counted.
inline std::uint8_t fieldCheck(const std::string& text) {
    unsigned sum = 0;
    for (unsigned char c : text)
        if (c != 'T')
            sum += c;
    return std::uint8_t(128 + sum % 128);
}

inline void appendField(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(fieldCheck(text));
}

inline Bytes encodeTextAnswer(const std::vector<std::string>& fields) {
    Bytes out{'$'};
    for (const auto& f : fields)
        appendField(out, f);
    out.push_back('!');
    return out;
}

struct BoxReading {
    int year = 18, month = 9, day = 4, hour = 10, minute = 30; // two-digit year
    int type = 0;
    std::string sensorNumber;
    long long value1 = 0;      // raw, sent as a decimal integer
    long long value2 = 0;      // raw, sent as a decimal integer
    long long temperature = 0; // degrees * 10 + 500; 0 when not measured
};

inline std::vector<std::string> boxReadingFields(const BoxReading& r) {
    return {detail::format("T%02d%02d%02d%02d%02d", r.year, r.month, r.day, r.hour, r.minute),
            std::to_string(r.type),
            r.sensorNumber,
            std::to_string(r.value1),
            std::to_string(r.value2),
            std::to_string(r.temperature)};
}

inline Bytes encodeBoxAnswer(const std::vector<BoxReading>& readings) {
    std::vector<std::string> fields;
    for (const auto& r : readings)
        for (auto& f : boxReadingFields(r))
            fields.push_back(std::move(f));
    return encodeTextAnswer(fields);
}

// The row of a reading, or nullopt when the decoder must reject it (a type whose
// divisor is 0).
inline std::optional<Row> boxReadingRow(const BoxReading& r, int rowNumber,
                                        const Aliases& aliases) {
    auto divided = [&](long long raw, int which) -> std::optional<std::string> {
        if (r.type < 0 || r.type >= 48)
            return std::to_string(raw);
        const SensorTypeInfo& t = sensorTypes()[size_t(r.type)];
        const int divisor = which == 1 ? t.divisor1 : t.divisor2;
        int scale = 0;
        for (int d = divisor; d > 1; d /= 10)
            ++scale;
        if (divisor == 0)
            return std::nullopt;
        return detail::shortestText(raw, scale);
    };
    const auto v1 = divided(r.value1, 1);
    const auto v2 = divided(r.value2, 2);
    if (!v1 || !v2)
        return std::nullopt;
    const std::string temperature =
        r.temperature == 0 ? "--" : detail::decimalText(r.temperature - 500, 1, 1);
    return Row{
        std::to_string(rowNumber),
        detail::lookup(aliases, r.sensorNumber),
        detail::format("20%02d-%02d-%02d %02d:%02d", r.year, r.month, r.day, r.hour, r.minute),
        detail::modelOf(r.type),
        detail::typeNameOf(r.type),
        *v1,
        detail::readingUnitOf(r.type),
        *v2,
        detail::quantityUnitOf(r.type),
        temperature};
}

inline std::vector<BoxReading> randomBoxReadings(Rng& rng, int count,
                                                 const std::vector<std::string>& pool) {
    std::vector<BoxReading> out;
    out.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        BoxReading r;
        r.year = rng.between(0, 99);
        r.month = rng.between(1, 12);
        r.day = rng.between(1, 28);
        r.hour = rng.between(0, 23);
        r.minute = rng.between(0, 59);
        r.type = rng.chance(4) ? rng.between(48, 300) : rng.between(0, 47);
        r.sensorNumber = pool[rng.below(std::uint32_t(pool.size()))];
        r.value1 = rng.chance(10) ? -(long long)rng.below(100000) : rng.below(1000000);
        r.value2 = rng.chance(10) ? -(long long)rng.below(100000) : rng.below(1000000);
        r.temperature = rng.chance(10) ? 0 : rng.between(0, 1500);
        out.push_back(r);
    }
    return out;
}

// A recording-box answer of `count` readings (types with divisor 0 included, which
// the decoder rejects and counts).
inline Answer boxAnswer(std::uint64_t seed, int count) {
    Rng rng(seed);
    Answer a;
    const auto pool = detail::numberPool(rng, 10, a.aliases, "记录盒测点", [](Rng& r) {
        static const char* stems[] = {"", "K", "A-", "S"};
        return stems[r.below(4)] + std::to_string(r.below(100000));
    });
    const auto readings = randomBoxReadings(rng, count, pool);
    a.bytes = encodeBoxAnswer(readings);
    int rowNumber = 1;
    for (const auto& r : readings) {
        if (auto row = boxReadingRow(r, rowNumber, a.aliases)) {
            a.rows.push_back(std::move(*row));
            ++rowNumber;
        } else {
            ++a.answerErrors;
        }
    }
    return a;
}

// ---------------------------------------------------------------- inclinometer surveys

enum class Probe { Sliding, EmbeddedRuler };

inline const char* probeText(Probe p) {
    return p == Probe::EmbeddedRuler ? "埋入式水平尺" : "滑动综合探头";
}

struct SurveyPoint {
    std::uint16_t x = 2500; // (x - 2500) / 10 mm
    std::uint16_t y = 2500;
};

struct Survey {
    std::uint32_t holeNumber = 0;  // six decimal digits
    std::uint16_t holeDepth = 300; // tenths of a metre
    std::uint8_t spacing = 5;      // tenths of a metre
    std::uint8_t direction = 0;    // 0 down from the hole depth, 1 up from 0
    int year = 18, month = 9, day = 4, hour = 10, minute = 30; // two-digit year
    std::vector<SurveyPoint> points;                           // 1..119
};

// The record and the byte that follows it (0xFF when another record follows
// directly, else 0x00 or 0x11).
inline Bytes encodeSurvey(const Survey& s, std::uint8_t follower = 0x00) {
    using detail::bcd;
    Bytes out{0xFF,
              0xFF,
              std::uint8_t(s.points.size()),
              0x00,
              bcd(int(s.holeNumber / 10000 % 100)),
              bcd(int(s.holeNumber / 100 % 100)),
              bcd(int(s.holeNumber % 100)),
              std::uint8_t(s.holeDepth & 0xFF),
              std::uint8_t(s.holeDepth >> 8),
              s.spacing,
              s.direction,
              bcd(s.year),
              bcd(s.month),
              bcd(s.day),
              bcd(s.hour),
              bcd(s.minute)};
    for (const auto& p : s.points) {
        out.push_back(std::uint8_t(p.x & 0xFF));
        out.push_back(std::uint8_t(p.x >> 8));
        out.push_back(std::uint8_t(p.y & 0xFF));
        out.push_back(std::uint8_t(p.y >> 8));
    }
    out.push_back(follower);
    return out;
}

// Rows of one survey; `lValue` is the L value the user chose (1, 2 or 4).
inline std::vector<Row> surveyRows(const Survey& s, int firstRow, Probe probe, int lValue,
                                   int currentYear, const Aliases& holeAliases) {
    const std::string number = detail::format("%06d", int(s.holeNumber));
    auto alias = holeAliases.find(number);
    const std::string name = alias == holeAliases.end() ? "" : alias->second;
    const std::string time =
        std::to_string(currentYear).substr(0, 2) +
        detail::format("%02d-%02d-%02d %02d:%02d", s.year, s.month, s.day, s.hour, s.minute);
    const std::string depthText = detail::shortestText(s.holeDepth, 1);
    std::vector<Row> rows;
    for (size_t k = 0; k < s.points.size(); ++k) {
        std::string depth;
        if (s.direction == 0)
            depth = detail::decimalText(
                (long long)s.holeDepth - (long long)s.spacing * (long long)k, 1, 1);
        else if (s.direction == 1)
            depth = detail::decimalText((long long)s.spacing * (long long)k, 1, 1);
        const long long x = (long long)s.points[k].x - 2500; // tenths of a mm
        const long long y = (long long)s.points[k].y - 2500;
        Row row{std::to_string(firstRow + int(k)),
                name,
                number,
                time,
                depthText,
                depth,
                detail::decimalText(x, 1, 2),
                detail::decimalText(y, 1, 2)};
        if (probe == Probe::EmbeddedRuler) // L * (X - Y) / 2 mm, in hundredths
            row.push_back(detail::decimalText(5 * lValue * (x - y), 2, 2));
        rows.push_back(std::move(row));
    }
    return rows;
}

inline Survey randomSurvey(Rng& rng, const std::vector<std::string>& holes) {
    Survey s;
    s.holeNumber = std::uint32_t(std::stoul(holes[rng.below(std::uint32_t(holes.size()))]));
    s.spacing = std::uint8_t(rng.chance(70) ? 5 : rng.between(1, 20));
    const int n = rng.chance(10) ? rng.between(1, 3) : rng.between(4, 119);
    s.holeDepth =
        std::uint16_t(rng.chance(80) ? s.spacing * (n - 1) + rng.between(0, 50) : rng.below(65536));
    s.direction = std::uint8_t(rng.chance(5) ? rng.between(2, 255) : rng.between(0, 1));
    s.year = rng.between(0, 99);
    s.month = rng.between(1, 12);
    s.day = rng.between(1, 28);
    s.hour = rng.between(0, 23);
    s.minute = rng.between(0, 59);
    for (int k = 0; k < n; ++k) {
        SurveyPoint p;
        if (rng.chance(90)) {
            p.x = std::uint16_t(2500 + rng.between(-2500, 2500));
            p.y = std::uint16_t(2500 + rng.between(-2500, 2500));
        } else {
            p.x = std::uint16_t(rng.below(65536));
            p.y = std::uint16_t(rng.below(65536));
        }
        s.points.push_back(p);
    }
    return s;
}

// Bytes the inclinometer may put between records: never 0xFF, so they cannot start
// a record.
inline std::uint8_t randomFiller(Rng& rng) {
    static const std::uint8_t filler[] = {0x1D, 0x1E, 0x00, 0x11, 0x0D, 0x0A, 0x20, 0x23};
    return rng.chance(80) ? filler[rng.below(8)] : std::uint8_t(rng.below(255));
}

// An inclinometer answer of `count` surveys: sometimes back to back, sometimes with
// filler between, sometimes behind an echo of the command's 1D 1D 1E.
inline Answer surveyAnswer(std::uint64_t seed, int count, Probe probe, int lValue,
                           int currentYear) {
    Rng rng(seed);
    Answer a;
    const auto holes = detail::numberPool(rng, 6, a.aliases, "测孔", [](Rng& r) {
        return detail::format("%06d", int(r.below(1000000)));
    });
    if (rng.chance(50))
        a.bytes = {0x1D, 0x1D, 0x1E};
    for (int i = 0; i < count; ++i) {
        const Survey s = randomSurvey(rng, holes);
        const bool last = i == count - 1;
        const bool backToBack = !last && rng.chance(50);
        const std::uint8_t follower = backToBack ? 0xFF : (rng.chance(50) ? 0x00 : 0x11);
        Bytes b = encodeSurvey(s, follower);
        if (backToBack)
            b.pop_back(); // the next record's first 0xFF is the follower
        a.bytes.insert(a.bytes.end(), b.begin(), b.end());
        if (!backToBack && !last) {
            for (int f = rng.between(0, 4); f > 0; --f)
                a.bytes.push_back(randomFiller(rng));
        }
        auto rows = surveyRows(s, int(a.rows.size()) + 1, probe, lValue, currentYear, a.aliases);
        for (auto& r : rows)
            a.rows.push_back(std::move(r));
    }
    return a;
}

// Two passes (0° and 180°) of a 20 m borehole, point "000301" named "CX-3", read every
// 0.5 m from the bottom up on 16 May 2024: the casing leans a little and bends towards
// the excavation above a weak layer at about 8 m, as a site's survey looks.
inline Answer siteSurveyAnswer(int count, int currentYear) {
    Answer a;
    a.aliases["000301"] = "CX-3";
    for (int pass = 0; pass < std::min(count, 2); ++pass) {
        Survey s;
        s.holeNumber = 301;
        s.holeDepth = 200;
        s.spacing = 5;
        s.direction = 0;
        s.year = 24;
        s.month = 5;
        s.day = 16;
        s.hour = 9;
        s.minute = pass == 0 ? 30 : 42;
        for (int k = 0; k < 40; ++k) {
            const double depth = 20.0 - 0.5 * k;
            const double bend = depth < 8 ? 0.9 * (8 - depth) / 8 : 0;
            const double x = 3.2 + 1.4 * bend + 0.35 * std::sin(depth * 1.3); // mm
            const double y = -1.1 + 0.5 * bend + 0.25 * std::cos(depth * 0.9);
            const double bias = 0.6; // the probe's zero offset, the same in both passes
            const double sx = pass == 0 ? x + bias : -x + bias;
            const double sy = pass == 0 ? y - bias : -y - bias;
            SurveyPoint p;
            p.x = std::uint16_t(2500 + std::lround(sx * 10));
            p.y = std::uint16_t(2500 + std::lround(sy * 10));
            s.points.push_back(p);
        }
        Bytes b = encodeSurvey(s, 0x00);
        a.bytes.insert(a.bytes.end(), b.begin(), b.end());
        auto rows =
            surveyRows(s, int(a.rows.size()) + 1, Probe::Sliding, 2, currentYear, a.aliases);
        for (auto& r : rows)
            a.rows.push_back(std::move(r));
    }
    return a;
}

} // namespace simgen
