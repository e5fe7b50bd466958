/*
 * Wraps the caller's shadeOf as FilledCellDelegate's look callback, turning the model's 0-based
 * row into the 1-based grid row it asks about.
 */
#include "processing/SurveyRowPainter.h"

SurveyRowPainter::SurveyRowPainter(std::function<Shade(int gridRow)> shadeOf, QObject* parent)
    : FilledCellDelegate(
          [shadeOf = std::move(shadeOf)](const QModelIndex& index,
                                         const QStyleOptionViewItem&) -> std::optional<Look> {
              const Shade shade = shadeOf(index.row() + 1);
              // Column 0 keeps the default look. Abnormal is tested first, so a row that is
              // abnormal and paired is grey.
              if (index.column() > 0 && shade == Shade::Abnormal)
                  return Look{kAbnormalGrey, Qt::black};
              if (index.column() > 0 && shade == Shade::Paired)
                  return Look{kPairedYellow, Qt::black};
              // Reached only for plain rows or column 0, so a processed remark is coloured only
              // there.
              if (index.data(Qt::DisplayRole).toString().contains(QStringLiteral("已处理")))
                  return Look{kListGreen, kProcessedRed};
              return std::nullopt;
          },
          parent) {}
