/*
 * Builds the grid's column layouts as function-local statics, each created on first call and
 * returned by reference, so every caller shares one instance per layout. gridLayoutFor chooses by
 * download kind. For surveys the probe text chooses between the 8-column sliding layout and the
 * 9-column layout with a displacement column.
 */
#include "DecodeGridLayouts.h"

namespace Decode {

bool isEmbeddedRuler(const QString& probe) {
    // Exact comparison: any other text, even one differing only by blanks, selects the 8-column
    // survey layout.
    return probe == QStringView(kEmbeddedRuler);
}

const GridLayout& startupGridLayout() {
    static const GridLayout layout{
        {40, 76, 140, 90, 90, 80, 80, 80, 80, 80},
        {"序号", "  传感器编号", "                 时间", "    传感器型号", "    传感器名称",
         "        数据1", "        单位1", "        数据2", "        单位2", "        温度"}};
    return layout;
}

const GridLayout& sensorGridLayout() {
    static const GridLayout layout{{40, 120, 140, 90, 100, 80, 80, 80, 80, 80},
                                   {"序号", "      传感器编号", "       时间", "传感器型号",
                                    "    传感器名称", "  数据1", "  单位1", "  数据2", "  单位2",
                                    "  温度"}};
    return layout;
}

const GridLayout& surveyGridLayout(const QString& probe) {
    static const GridLayout sliding{{40, 90, 85, 145, 70, 70, 115, 115},
                                    {"序号", "  测孔 ", " 测点编号", "       时间", " 孔深(m)",
                                     " 深度(m)", "   X方向(mm)", "   Y方向(mm)"},
                                    GridTable::Surveys};
    static const GridLayout ruler{{40, 90, 85, 70, 70, 145, 115, 115, 115},
                                  {"序号", "  测孔 ", " 测点编号", "       时间", " 孔深(m)",
                                   " 深度(m)", " X方向(mm)", " Y方向(mm)", "   位移(mm)"},
                                  GridTable::Surveys};
    return isEmbeddedRuler(probe) ? ruler : sliding;
}

const GridLayout& gridLayoutFor(int downloadKind, const QString& probe) {
    switch (downloadKind) {
    case 1:
        return surveyGridLayout(probe);
    case 2:
    case 3:
    // Kind 4 shares the layout of kinds 2 and 3 because its decoder fills the same SensorColumn
    // cells.
    case 4:
        return sensorGridLayout();
    default:
        return startupGridLayout();
    }
}

} // namespace Decode
