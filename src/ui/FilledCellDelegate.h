#pragma once
// The owner-drawn cells of the lists: a cell filled with one colour and its text drawn in
// another, 5 pixels in from the left. Which cells are drawn so, and how, is the list's rule,
// given as a function; every other cell is drawn the standard way.
#include <QColor>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

class FilledCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        QColor ink;
        // Text 5 pixels below the cell's top instead of centred in its height.
        bool atTop = false;
    };
    using LookOf = std::function<std::optional<Look>(const QModelIndex& index,
                                                     const QStyleOptionViewItem& option)>;

    FilledCellDelegate(LookOf lookOf, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    LookOf lookOf_;
};
