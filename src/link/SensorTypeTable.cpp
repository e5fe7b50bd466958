/*
 * Builds the 48 sensor types from a constant table of UTF-8 texts and divisors, stored so that the
 * array index is the type code. One shared instance is served by standard(). Every text lookup
 * passes the code through find(), so a code outside 0..47 gets a numbered model text and empty
 * other texts instead of an out-of-range read.
 */
#include "SensorTypeTable.h"

#include "common/Text.h"

namespace {
// One row in raw form: string literals and divisors, turned into a SensorType once by the
// constructor.
struct Entry {
    const char* model;
    const char* readingUnit;
    const char* quantityUnit;
    const char* typeName; // nullptr: the type is named by its model code
    int divisor1;
    int divisor2;
};

// Model codes: "QL", two letters for the kind of sensor, and the type code, so
// every code is distinct and tells its kind at a glance.
constexpr Entry kEntries[SensorTypeTable::Count] = {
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
};
} // namespace

// Entries are copied in order, which makes array index equal type code. A null typeName makes the
// model code double as the type name, as for code 17 (QLRX-17).
SensorTypeTable::SensorTypeTable() {
    for (int i = 0; i < Count; ++i) {
        const Entry& e = kEntries[i];
        SensorType& t = entries_[size_t(i)];
        t.ModelCode = QString::fromUtf8(e.model);
        t.ReadingUnit = QString::fromUtf8(e.readingUnit);
        t.QuantityUnit = QString::fromUtf8(e.quantityUnit);
        t.TypeName = e.typeName ? QString::fromUtf8(e.typeName) : t.ModelCode;
        t.Divisor1 = e.divisor1;
        t.Divisor2 = e.divisor2;
    }
}

// A function-local static is built once on first use, and the language makes that initialization
// thread-safe; callers never build their own table.
const SensorTypeTable& SensorTypeTable::standard() {
    static const SensorTypeTable table;
    return table;
}

// An unknown code still shows a model text: code 99 gives "类型99", so the reading stays
// identifiable in the grid.
QString SensorTypeTable::modelText(int code) const {
    const SensorType* t = find(code);
    return t ? t->ModelCode : QStringLiteral("类型") + QString::number(code);
}

// Unlike modelText, an unknown code here falls back to Text::emptyText().
QString SensorTypeTable::typeNameText(int code) const {
    const SensorType* t = find(code);
    return t ? t->TypeName : Text::emptyText();
}

QString SensorTypeTable::readingUnitText(int code) const {
    const SensorType* t = find(code);
    return t ? t->ReadingUnit : Text::emptyText();
}

// A known code can still have an empty quantity unit, as for codes 46 and 47; only an unknown code
// falls back to Text::emptyText().
QString SensorTypeTable::quantityUnitText(int code) const {
    const SensorType* t = find(code);
    return t ? t->QuantityUnit : Text::emptyText();
}
