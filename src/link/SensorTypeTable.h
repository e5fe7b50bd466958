#pragma once
// The sensor types the instruments know, indexed by the type code of a reading.
#include <QString>
#include <array>

struct SensorType {
    QString ModelCode;    // maker's model designation, shown as the sensor model
    QString ReadingUnit;  // unit of the raw reading
    QString QuantityUnit; // unit of the derived quantity
    QString TypeName;     // kind of sensor, shown as the sensor name
    int Divisor1 = 0;     // recording-box value 1 is divided by this
    int Divisor2 = 0;     // recording-box value 2 is divided by this
};

class SensorTypeTable {
public:
    static constexpr int Count = 48;

    // The fixed table of the 48 types.
    SensorTypeTable();
    // One shared, never changing instance.
    static const SensorTypeTable& standard();

    // The entry of code, or nullptr for a code outside 0..47. Codes come straight
    // from instrument bytes (0..255) or recording-box text (any integer), so every
    // lookup goes through here rather than indexing.
    const SensorType* find(int code) const {
        return code >= 0 && code < Count ? &entries_[size_t(code)] : nullptr;
    }

    // Cell texts for a code; outside the table the model column shows "类型" and the
    // code (so the reading is still identifiable) and the other texts are empty.
    QString modelText(int code) const;
    QString typeNameText(int code) const;
    QString readingUnitText(int code) const;
    QString quantityUnitText(int code) const;

private:
    std::array<SensorType, Count> entries_;
};
