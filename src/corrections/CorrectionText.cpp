/*
 * Builds the text for applied corrections. correctionText gives the axis, the kind, the constant
 * to four places and the stable range to one place, and adds the maker and the note only when they
 * are non-empty. correctedCell puts the mark first and joins several corrections with a full-width
 * semicolon.
 */
#include "corrections/CorrectionText.h"

#include "common/NumberText.h"

#include <QStringList>

namespace Corrections {

QString correctionText(const Correction& c) {
    QString detail = QStringLiteral("稳定段 %1～%2 m")
                         .arg(NumberText::fixed(c.stableRange.top, 1),
                              NumberText::fixed(c.stableRange.bottom, 1));
    if (!c.madeBy.isEmpty())
        detail += QStringLiteral("，") + c.madeBy;
    if (!c.note.isEmpty())
        detail += QStringLiteral("，") + c.note;
    return QStringLiteral("%1 %2 %3 mm/测段（%4）")
        .arg(axisText(c.axis), c.kind, NumberText::fixed(c.constant, 4), detail);
}

QString correctedCell(const std::vector<Correction>& applied) {
    if (applied.empty())
        return QString();
    QStringList texts;
    for (const Correction& c : applied)
        texts << correctionText(c);
    return kCorrectedMark + QStringLiteral("：") + texts.join(QStringLiteral("；"));
}

} // namespace Corrections
