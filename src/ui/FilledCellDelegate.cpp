/*
 * Asks the list's function for each cell's look, then either defers to the standard painting or
 * fills the rectangle and draws the display text itself.
 */
#include "ui/FilledCellDelegate.h"

#include <QPainter>

FilledCellDelegate::FilledCellDelegate(LookOf lookOf, QObject* parent)
    : QStyledItemDelegate(parent), lookOf_(std::move(lookOf)) {}

void FilledCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const std::optional<Look> look = lookOf_(index, option);
    if (!look) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // save and restore keep the pen and font set here from reaching the cells painted after this
    // one.
    painter->save();
    painter->fillRect(option.rect, look->fill);
    painter->setPen(look->ink);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Top-aligned text is limited to one line; centred text also keeps 2 pixels clear on the
    // right.
    if (look->atTop)
        painter->drawText(option.rect.adjusted(5, 5, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    else
        painter->drawText(option.rect.adjusted(5, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          text);
    painter->restore();
}
