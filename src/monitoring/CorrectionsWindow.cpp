/*
 * A modal dialog that lists a hole's corrections from CorrectionStore and lets the user switch the
 * selected one off. refresh() reads the list into corrections_, and fill() turns it into grid rows
 * and the count label. switchOffSelected() writes through the store, reads the list again and
 * emits correctionsChanged() so the opener redraws. Grid rows match corrections_ by position
 * because the grid is always filled from the whole list in order.
 */
#include "monitoring/CorrectionsWindow.h"

#include "common/NumberText.h"
#include "corrections/CorrectionAuthor.h"
#include "store/CorrectionStore.h"
#include "ui/Captions.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/StringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kConfirm = QStringLiteral("确认");
// This is the last of the fourteen columns in kTitles. kWidths must keep one width per title, in
// the same order.
constexpr int kReplacesColumn = 13;
const QList<int> kWidths = {35, 70, 135, 40, 70, 115, 80, 135, 60, 150, 55, 135, 60, 65};

QString rangeText(const StableRange& r) {
    return NumberText::fixed(r.top, 1) + QStringLiteral("～") + NumberText::fixed(r.bottom, 1);
}

} // namespace

const QStringList CorrectionsWindow::kTitles = {
    QStringLiteral("序号"),      QStringLiteral("0测点编号"), QStringLiteral("0测量时间"),
    QStringLiteral("方向"),      QStringLiteral("修正类型"),  QStringLiteral("每间隔修正值(mm)"),
    QStringLiteral("稳定段(m)"), QStringLiteral("修正时间"),  QStringLiteral("修正人"),
    QStringLiteral("说明"),      QStringLiteral("状态"),      QStringLiteral("停用时间"),
    QStringLiteral("停用人"),    QStringLiteral("替换序号"),
};

CorrectionsWindow::CorrectionsWindow(Database& db, const QString& hole, QWidget* parent)
    : QDialog(parent), db_(db), hole_(hole) {
    setModal(true);
    setWindowTitle(QStringLiteral("修正记录 - ") + hole);
    resize(1240, 420);

    auto* layout = new QVBoxLayout(this);
    correctionGrid_ = new StringGrid(this);
    correctionGrid_->setObjectName(QStringLiteral("CorrectionGrid"));
    correctionGrid_->setRowSelect(true);
    correctionGrid_->setLayout(kTitles, kWidths);
    layout->addWidget(correctionGrid_, 1);

    auto* bar = new QHBoxLayout();
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("CountLabel"));
    bar->addWidget(countLabel_, 1);
    switchOffButton_ = new QPushButton(QStringLiteral("停用修正"), this);
    switchOffButton_->setObjectName(QStringLiteral("SwitchOffButton"));
    closeButton_ = new QPushButton(QStringLiteral("关闭"), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    // Neither button acts as default, so pressing Enter in the grid neither closes the dialog nor
    // switches a correction off.
    for (QPushButton* b : {switchOffButton_, closeButton_}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        bar->addWidget(b);
    }
    layout->addLayout(bar);

    connect(switchOffButton_, &QPushButton::clicked, this, &CorrectionsWindow::switchOffSelected);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

bool CorrectionsWindow::refresh() {
    std::vector<Correction> read;
    // corrections_ is replaced only after a successful read, so a failing database leaves the
    // shown list as it was.
    if (!ErrorReport::guarded([&] { read = CorrectionStore(db_).list(hole_); }))
        return false;
    corrections_ = std::move(read);
    fill();
    return true;
}

void CorrectionsWindow::fill() {
    QList<QStringList> rows;
    int inForce = 0;
    for (size_t i = 0; i < corrections_.size(); ++i) {
        const Correction& c = corrections_[i];
        inForce += c.inForce ? 1 : 0;
        // For now the last cell holds the stored replaces id; the loop below turns it into a row
        // number.
        rows << QStringList{QString::number(i + 1),
                            c.number0,
                            c.time0,
                            c.axisKnown ? axisText(c.axis) : QStringLiteral("?"),
                            c.kind,
                            NumberText::fixed(c.constant, 4),
                            rangeText(c.stableRange),
                            c.madeAt,
                            c.madeBy,
                            c.note,
                            c.inForce ? kInForceText : kOffText,
                            c.offAt,
                            c.offBy,
                            c.replaces > 0 ? QString::number(c.replaces) : QString()};
    }
    // The list names a correction by its row number, so the replaced one is named by its row.
    for (QStringList& row : rows) {
        // If the replaced correction, id 41, is the third listed, the cell shows 3. An id matching
        // no listed correction leaves the cell empty.
        QString& replaced = row[kReplacesColumn];
        const qint64 id = replaced.toLongLong();
        replaced.clear();
        for (size_t i = 0; id > 0 && i < corrections_.size(); ++i)
            if (corrections_[i].id == id)
                replaced = QString::number(i + 1);
    }
    correctionGrid_->grid().setDataRows(rows);
    countLabel_->setText(
        QStringLiteral("修正记录：%1 条　生效：%2 条").arg(corrections_.size()).arg(inForce));
}

void CorrectionsWindow::switchOffSelected() {
    const int row = correctionGrid_->currentGridRow();
    // Grid data rows count from 1, so row 1 is corrections_[0]. No selection, or a row past the
    // list, is refused with a notice.
    if (row < 1 || size_t(row) > corrections_.size()) {
        Dialogs::get().info(QStringLiteral("请先选择一条修正！"), Caption::kNotice);
        return;
    }
    const Correction& c = corrections_[size_t(row - 1)];
    if (!c.inForce) {
        Dialogs::get().info(QStringLiteral("所选择的修正已经停用！"), Caption::kNotice);
        return;
    }
    if (!Dialogs::get().ask(
            QStringLiteral("确认要停用所选择的修正吗？停用后显示未修正的数值，修正记录仍然保留。"),
            kConfirm))
        return;
    // The id is copied first because refresh() below replaces corrections_, and with it the
    // element c refers to.
    const qint64 id = c.id;
    bool done = false;
    if (!ErrorReport::guarded(
            [&] { done = CorrectionStore(db_).switchOff(id, Corrections::loginName()); }))
        return;
    // The list is read again and the same row reselected whether or not the store switched
    // anything off; only a real switch-off signals the views.
    refresh();
    correctionGrid_->setCurrentGridRow(row);
    if (done)
        emit correctionsChanged();
}
