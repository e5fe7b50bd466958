#include "processing/SurveyRowPainter.h"

#include <QPainter>

SurveyRowPainter::SurveyRowPainter(std::function<Shade(int gridRow)> shadeOf, QObject* parent)
    : QStyledItemDelegate(parent), shadeOf_(std::move(shadeOf)) {}

void SurveyRowPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    const Shade shade = shadeOf_(index.row() + 1);
    QColor fill, ink;
    if (index.column() > 0 && shade == Shade::Abnormal) {
        fill = kAbnormalGrey;
        ink = Qt::black;
    } else if (index.column() > 0 && shade == Shade::Paired) {
        fill = kPairedYellow;
        ink = Qt::black;
    } else if (text.contains(QStringLiteral("已处理"))) {
        fill = kListGreen;
        ink = kProcessedRed;
    } else {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    painter->save();
    painter->fillRect(option.rect, fill);
    painter->setPen(ink);
    painter->setFont(option.font);
    painter->drawText(option.rect.adjusted(5, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}
