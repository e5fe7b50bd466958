#pragma once
// Colours of the survey list: abnormal surveys grey, paired rows yellow (both with black
// text from the point number on, to the list's right edge), and the remark of an already
// processed survey red on light green while its row is not paired.
#include "ui/FilledCellDelegate.h"

#include <QColor>
#include <functional>

class SurveyRowPainter : public FilledCellDelegate {
    Q_OBJECT
public:
    static inline const QColor kListGreen{192, 220, 192};
    static inline const QColor kAbnormalGrey{128, 128, 128};
    static inline const QColor kPairedYellow{255, 255, 0};
    static inline const QColor kProcessedRed{255, 0, 0};

    enum class Shade { Plain, Paired, Abnormal };

    // shadeOf(gridRow) tells how a data row is shaded.
    SurveyRowPainter(std::function<Shade(int gridRow)> shadeOf, QObject* parent);
};
